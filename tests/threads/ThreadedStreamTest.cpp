// The threaded parts of the audible drive: the ring between a reader thread
// and a sink's thread, the streaming mechanism with both, and the silent
// sink's own thread. Built with ThreadSanitizer as well. No test sleeps: each
// waits on a condition variable for what the threads report, with a bound
// that only guards against a hang.

#include "drive/audio/SilentSink.h"
#include "drive/cdaudio/CdAudioDevice.h"
#include "drive/mechanism/DiscReader.h"
#include "drive/mechanism/SampleRing.h"
#include "platform/Clock.h"
#include "platform/MciErrors.h"
#include "tests/support/AudibleDrive.h"
#include "tests/support/DiscChangerFake.h"
#include "tests/support/PatternCapture.h"
#include "tests/support/PatternDiscImage.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace spindl {
namespace {

using namespace std::chrono_literals;
using test::Stretch;
using test::stretchesOf;

constexpr std::int64_t perFrame = cd::samplesPerSector;
constexpr auto hangBound = 60s;

// A clock that threads may read while the test moves it.
class ManualClock final : public Clock {
public:
    Milliseconds now() const override { return Milliseconds(now_.load()); }
    void sleepFor(Milliseconds duration) override { now_ += duration.count(); }

private:
    std::atomic<std::int64_t> now_{0};
};

// A sink with a thread of its own that hears each frame at once and keeps
// them all, pulling a chunk of 1000 frames a millisecond at most (about 23
// times real time): fast, yet a long play still lasts long enough that a
// test's next command finds it playing however slow the machine is.
class FreeRunningSink final : public AudioSink {
public:
    ~FreeRunningSink() override
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    bool start(FrameSupplier& supplier) override
    {
        thread_ = std::thread([this, &supplier] {
            std::array<std::int16_t, 2 * 1000> chunk;
            std::unique_lock lock(mutex_);
            while (!stopping_) {
                if (paused_) {
                    changed_.wait(lock, [&] { return stopping_ || !paused_; });
                    continue;
                }
                // Under the lock, so the heard index stands still once paused.
                const auto got = supplier.supply(chunk);
                captured_.insert(captured_.end(), chunk.begin(), chunk.begin() + 2 * got.frames);
                heard_ += static_cast<std::int64_t>(got.frames);
                changed_.notify_all();
                // The next chunk a millisecond later (or when told to stop).
                changed_.wait_for(lock, 1ms, [&] { return stopping_; });
            }
        });
        return true;
    }

    void setPaused(bool paused) override
    {
        {
            std::lock_guard lock(mutex_);
            paused_ = paused;
        }
        changed_.notify_all();
    }
    void discard() override {}
    std::int64_t heardIndex() override
    {
        std::lock_guard lock(mutex_);
        return heard_;
    }

    // Waits until `done` holds for the capture so far; false after the bound.
    bool waitFor(const std::function<bool(const std::vector<std::int16_t>&)>& done)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, hangBound, [&] { return done(captured_); });
    }
    std::vector<std::int16_t> captured()
    {
        std::lock_guard lock(mutex_);
        return captured_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool paused_ = true;
    bool stopping_ = false;
    std::int64_t heard_ = 0;
    std::vector<std::int16_t> captured_;
    std::thread thread_;
};

// Ends once the capture's last run is `stretch`, complete.
auto endsWith(Stretch stretch)
{
    return [stretch](const std::vector<std::int16_t>& samples) {
        const auto runs = stretchesOf(samples);
        return !runs.empty() && runs.back() == stretch;
    };
}

DiscToc twelveTracks()
{
    return test::tocOfFrames({252 * 75, 185 * 75, 341 * 75, 238 * 75, 270 * 75, 169 * 75, 213 * 75, 302 * 75, 256 * 75,
                              201 * 75, 285 * 75, 358 * 75});
}

constexpr std::int64_t track3 = (252 + 185) * 75;
constexpr std::int64_t track5 = (252 + 185 + 341 + 238) * 75;

TEST(ThreadedRing, AReaderThreadFeedsASinkThreadAndARestartDropsTheOldStretch)
{
    ManualClock clock;
    test::DiscChangerFake changer(clock, {std::make_shared<test::PatternDiscImage>(twelveTracks())}, {0ms, 0ms});
    ASSERT_EQ(changer.tray(), TrayState::loaded);
    // A small ring, so that it wraps many times.
    SampleRing ring(3 * perFrame + 100);
    DiscReader reader(changer, ring, true);
    FreeRunningSink sink;
    sink.start(ring);

    const auto toc = std::make_shared<const DiscToc>(twelveTracks());
    const std::int64_t a = track3 * perFrame + 17; // mid-sector
    ring.start(a, a + 60 * perFrame, toc);
    sink.setPaused(false);
    ASSERT_TRUE(sink.waitFor([](const auto& samples) { return samples.size() >= 2 * 10 * perFrame; }));

    // A seek: the old stretch ends where it got to, the new one is whole.
    const std::int64_t b = track5 * perFrame;
    ring.clear();
    ring.start(b, b + 40 * perFrame, toc);
    ASSERT_TRUE(sink.waitFor(endsWith({b, 40 * perFrame})));
    const auto runs = stretchesOf(sink.captured());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, a);
    EXPECT_GE(runs[0].count, 10 * perFrame);
}

// A gate a thread passes at once while it is open and waits at while it is
// shut, until it opens again (or the bound, which only guards against a
// hang, runs out).
class Gate {
public:
    void shut()
    {
        std::lock_guard lock(mutex_);
        shut_ = true;
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            shut_ = false;
        }
        changed_.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(mutex_);
        waiting_ = shut_;
        changed_.notify_all();
        changed_.wait_for(lock, hangBound, [&] { return !shut_; });
        waiting_ = false;
    }
    // Waits until a thread stands at the shut gate; false after the bound.
    bool waitForOne()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, hangBound, [&] { return waiting_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool shut_ = false;
    bool waiting_ = false;
};

// A source that passes every call on to another; the gated sources below
// hold some of them at a gate.
class PassingSource : public DiscSource {
public:
    explicit PassingSource(DiscSource& inner) : inner_(inner) {}

    TrayState tray() override { return inner_.tray(); }
    const DiscToc* toc() override { return inner_.toc(); }
    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override
    {
        return inner_.read(first, count, out);
    }
    bool openTray() override { return inner_.openTray(); }
    bool closeTray() override { return inner_.closeTray(); }
    std::string lastError() const override { return inner_.lastError(); }

    Gate gate;

protected:
    DiscSource& inner_;
};

// A source whose tray moves, once the gate is shut, block until it opens
// again, as a real drive's eject blocks until the tray is out.
class GatedDoor final : public PassingSource {
public:
    using PassingSource::PassingSource;

    bool openTray() override
    {
        gate.pass();
        return inner_.openTray();
    }
    bool closeTray() override
    {
        gate.pass();
        return inner_.closeTray();
    }
};

// A threaded audible drive whose output is a free-running sink.
test::AudibleDrive::Options freeRunning(FreeRunningSink*& sink)
{
    test::AudibleDrive::Options options;
    options.threaded = true;
    options.sink = [&sink] {
        auto made = std::make_unique<FreeRunningSink>();
        sink = made.get();
        return made;
    };
    return options;
}

// The cdaudio device over the streaming mechanism with its reader thread and
// a free-running sink; the changer's door behind a gate.
struct ThreadedDrive {
    ThreadedDrive()
    {
        for (const char* command : {"open cdaudio", "set cdaudio time format tmsf"}) EXPECT_EQ(send(command), 0u);
    }

    std::uint32_t send(const char* command) { return drive.mciSendString(command, nullptr, 0, 0); }
    std::string reply(const char* command)
    {
        std::array<char, 64> area{};
        EXPECT_EQ(drive.mciSendString(command, area.data(), area.size(), 0), 0u) << command;
        return area.data();
    }
    // The mode once the door has stopped moving, asked as a door wait asks.
    std::string settledMode()
    {
        const auto giveUp = std::chrono::steady_clock::now() + hangBound;
        std::string mode = reply("status cdaudio mode");
        while (mode == "not ready" && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
            mode = reply("status cdaudio mode");
        }
        return mode;
    }

    ManualClock clock;
    test::DiscChangerFake changer{clock,
                                  {std::make_shared<test::PatternDiscImage>(twelveTracks()),
                                   std::make_shared<test::PatternDiscImage>(test::tocOfFrames({750}))},
                                  {0ms, 0ms}};
    GatedDoor door{changer};
    FreeRunningSink* sink = nullptr;
    test::AudibleDrive audible{door, clock, freeRunning(sink)};
    CdAudioDevice& drive = audible.device;
    const std::vector<std::string>& reported = audible.reported;
};

TEST(ThreadedDrive, PlaysAStretchToItsEndAndASeekWhilePlayingIsHeardWhole)
{
    ThreadedDrive d;
    ASSERT_EQ(d.send("play cdaudio from 3 to 03:00:02:00"), 0u);
    ASSERT_TRUE(d.sink->waitFor(endsWith({track3 * perFrame, 150 * perFrame})));
    EXPECT_EQ(d.reply("status cdaudio mode"), "stopped");
    EXPECT_EQ(d.reply("status cdaudio position"), "03:00:02:00");

    ASSERT_EQ(d.send("play cdaudio from 3"), 0u);
    ASSERT_TRUE(d.sink->waitFor([](const auto& samples) { return samples.size() >= 2 * 300 * perFrame; }));
    ASSERT_EQ(d.send("play cdaudio from 5 to 05:00:01:00"), 0u);
    ASSERT_TRUE(d.sink->waitFor(endsWith({track5 * perFrame, 75 * perFrame})));
    EXPECT_EQ(d.reply("status cdaudio position"), "05:00:01:00");
    const auto runs = stretchesOf(d.sink->captured());
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].first, track3 * perFrame);
}

TEST(ThreadedDrive, TheDoorNeverMovesWhileTheReaderReads)
{
    ThreadedDrive d;
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(d.send("play cdaudio from 1"), 0u);
        ASSERT_TRUE(d.sink->waitFor([](const auto& samples) { return !samples.empty(); }));
        ASSERT_EQ(d.send("set cdaudio door open"), 0u);
        ASSERT_EQ(d.settledMode(), "open");
        ASSERT_EQ(d.send("set cdaudio door closed"), 0u);
        ASSERT_EQ(d.settledMode(), "stopped");
    }
    EXPECT_FALSE(d.changer.readDuringDoorMove());
}

// A door that takes long to move: the command is taken at once and the door
// reads "not ready" until the move has returned; then it reads open, or, when
// the drive refused, the refusal is reported and the held play goes on.
TEST(ThreadedDrive, ADoorMoveThatBlocksLeavesTheCommandAtOnce)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "moved");
        ThreadedDrive d;
        ASSERT_EQ(d.send("play cdaudio from 3"), 0u);
        ASSERT_TRUE(d.sink->waitFor([](const auto& samples) { return !samples.empty(); }));
        if (refused) d.changer.refuseDoor("the tray is locked");

        d.door.gate.shut();
        ASSERT_EQ(d.send("set cdaudio door open"), 0u);
        ASSERT_TRUE(d.door.gate.waitForOne());
        EXPECT_EQ(d.reply("status cdaudio mode"), "not ready");
        EXPECT_EQ(d.send("play cdaudio"), mci_error::deviceNotReady);
        d.door.gate.open();

        EXPECT_EQ(d.settledMode(), refused ? "playing" : "open");
        if (!refused) {
            EXPECT_TRUE(d.reported.empty());
            continue;
        }
        EXPECT_EQ(d.reported, (std::vector<std::string>{"the door did not open: the tray is locked"}));
        const std::size_t heard = d.sink->captured().size();
        ASSERT_TRUE(d.sink->waitFor([&](const auto& samples) { return samples.size() > heard + 2 * 75 * perFrame; }));
        const auto runs = stretchesOf(d.sink->captured());
        ASSERT_EQ(runs.size(), 1u) << "the play went on where it was held";
        EXPECT_EQ(runs[0].first, track3 * perFrame);
    }
}

// A source whose reads, once the gate is shut, block until it opens again,
// as a scratched disc's read does while the drive retries.
class GatedRead final : public PassingSource {
public:
    using PassingSource::PassingSource;

    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override
    {
        gate.pass();
        return inner_.read(first, count, out);
    }
};

// While the reader is stuck in a read, every command still returns: the
// window never waits behind the disc. Each command runs on a thread of its
// own, so a command that waited would fail the test at the bound instead of
// hanging it.
TEST(ThreadedDrive, NoCommandWaitsBehindAReadThatDoesNotReturn)
{
    ManualClock clock;
    test::DiscChangerFake changer(clock, {std::make_shared<test::PatternDiscImage>(twelveTracks())}, {0ms, 0ms});
    GatedRead source(changer);
    FreeRunningSink* sink = nullptr;
    test::AudibleDrive audible(source, clock, freeRunning(sink));
    CdAudioDevice& drive = audible.device;
    const auto send = [&drive](const char* command) {
        auto done = std::async(std::launch::async, [&drive, command] {
            std::array<char, 64> reply{};
            return drive.mciSendString(command, reply.data(), reply.size(), 0);
        });
        const bool returned = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(returned) << command << " waited behind the read";
        // A command that waits holds the test until the gate gives up (its bound).
        return returned;
    };
    ASSERT_TRUE(send("open cdaudio"));
    ASSERT_TRUE(send("set cdaudio time format tmsf"));

    source.gate.shut();
    ASSERT_TRUE(send("play cdaudio from 3"));
    ASSERT_TRUE(source.gate.waitForOne());
    for (const char* command :
         {"status cdaudio mode", "status cdaudio position", "pause cdaudio", "play cdaudio", "play cdaudio from 5",
          "seek cdaudio to 2", "stop cdaudio", "status cdaudio mode", "set cdaudio door open", "status cdaudio mode"}) {
        if (!send(command)) break;
    }
    source.gate.open();
}

// Frames of the pattern from sample 0 on, as many as asked.
class CountingSupplier final : public FrameSupplier {
public:
    Supplied supply(std::span<std::int16_t> out) override
    {
        const std::size_t frames = out.size() / 2;
        for (std::size_t i = 0; i < frames; ++i) {
            out[2 * i] = test::patternLeft(next_);
            out[2 * i + 1] = test::patternRight(next_);
            ++next_;
        }
        return {frames, false};
    }

private:
    std::int64_t next_ = 0;
};

// Frames that nobody hears still pass in order: counted as heard, and what
// is captured afterwards carries on from them.
TEST(SilentSink, SkipsWhatNobodyHearsInOrder)
{
    ManualClock clock;
    CountingSupplier supplier;
    SilentSink sink(clock, SilentSink::Pacing::onDemand);
    sink.start(supplier);
    sink.setPaused(false);
    clock.sleepFor(1s);
    EXPECT_EQ(sink.heardIndex(), cd::sampleRate);
    sink.capture(true);
    clock.sleepFor(1s);
    EXPECT_EQ(stretchesOf(sink.captured()), (std::vector<Stretch>{{cd::sampleRate, cd::sampleRate}}));
}

TEST(SilentSinkThread, KeepsTheClocksTimeWithNobodyAsking)
{
    ManualClock clock;
    CountingSupplier supplier;
    SilentSink sink(clock, SilentSink::Pacing::ownThread);
    sink.capture(true);
    sink.start(supplier);
    sink.setPaused(false);
    clock.sleepFor(1s);
    ASSERT_TRUE(sink.waitUntilHeard(cd::sampleRate, hangBound));
    sink.setPaused(true);
    clock.sleepFor(1s);
    EXPECT_EQ(sink.heardIndex(), cd::sampleRate);
    EXPECT_EQ(stretchesOf(sink.captured()), (std::vector<Stretch>{{0, cd::sampleRate}}));
}

} // namespace
} // namespace spindl
