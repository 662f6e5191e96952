#include "tests/cdrom/CdromFixture.h"
#include "tests/support/ReadResults.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace spindl::test {
namespace {

using CdromThreads = CdromFixture;

// A gate the reader waits at inside the drive, opened by the test.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;

    void pass() // on the reader thread
    {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void awaitReader()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return reached; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST_F(CdromThreads, TheTrayIsAnsweredWhileAReadIsInTheDrive)
{
    LinuxCdrom& cdrom = loaded();
    const int queries = drive.statusQueries;
    Gate gate;
    drive.onRead = [&gate] { gate.pass(); };

    auto out = sectors(75);
    ReadResult status = gone;
    std::thread reader([&] { status = cdrom.read(0, 75, out); });
    gate.awaitReader();
    // Without waiting for the drive: a wait would never end, the gate is shut.
    EXPECT_EQ(cdrom.tray(), TrayState::loaded);
    EXPECT_TRUE(cdrom.toc());
    gate.release();
    reader.join();

    EXPECT_EQ(status, allRead);
    EXPECT_EQ(heard(out), expectedHeard(0, 75));
    EXPECT_EQ(drive.statusQueries, queries); // the drive was not asked meanwhile
}

// Every status query finds another disc (the same audio, another data
// track), so tray() replaces the table of contents while reads go on.
TEST_F(CdromThreads, ReadsRunBesideDiscChanges)
{
    LinuxCdrom& cdrom = loaded();
    const FakeDisc discs[] = {FakeDisc::audio({300, 200}, 2000), mixedDisc()};
    int next = 0;
    drive.onStatus = [&] {
        drive.changeDisc(discs[next]);
        next = 1 - next;
    };

    std::vector<std::byte> audio = sectors(500);
    bool allRead = true;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        for (std::size_t first = 0; first < 500; first += 25) {
            const auto part = std::span(audio).subspan(first * cd::bytesPerSector, 25 * cd::bytesPerSector);
            allRead = cdrom.read(static_cast<std::int64_t>(first), 25, part).clean() && allRead;
        }
        done = true;
    });
    std::vector<std::int64_t> leadOuts;
    for (int asked = 0; asked < 100000 && !done; ++asked) {
        ASSERT_EQ(cdrom.tray(), TrayState::loaded);
        ASSERT_TRUE(cdrom.toc());
        leadOuts.push_back(cdrom.toc()->leadOut());
    }
    reader.join();

    EXPECT_TRUE(allRead);
    EXPECT_EQ(heard(audio), expectedHeard(0, 500));
    for (const std::int64_t leadOut : leadOuts) EXPECT_TRUE(leadOut == 1500 || leadOut == 2500) << leadOut;
}

TEST(CdromEventThread, EventsFromUdevsThreadMeetTrayOnTheWindowsThread)
{
    SimulatedCdrom cdrom;
    cdrom.system.udev = true;
    LinuxCdrom& source = cdrom.loaded();
    const int queries = cdrom.drive.statusQueries;
    std::atomic<bool> done = false;
    std::thread udev([&] {
        for (int i = 0; i < 2000; ++i) cdrom.system.sendEvent("/dev/sr0", CdromEvent::mediaChanged);
        done = true;
    });
    for (int asked = 0; asked < 100000 && !done; ++asked) ASSERT_EQ(source.tray(), TrayState::loaded);
    udev.join();
    // The last event is taken up, whenever it came.
    EXPECT_EQ(source.tray(), TrayState::loaded);
    const int afterEvents = cdrom.drive.statusQueries;
    EXPECT_GT(afterEvents, queries);
    EXPECT_EQ(source.tray(), TrayState::loaded);
    EXPECT_EQ(cdrom.drive.statusQueries, afterEvents);
}

} // namespace
} // namespace spindl::test
