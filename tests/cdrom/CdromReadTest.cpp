#include "tests/cdrom/CdromFixture.h"

#include <algorithm>
#include <cerrno>
#include <functional>

namespace spindl::test {
namespace {

using CdromRead = CdromFixture;

TEST_F(CdromRead, ReadsAudioAtMost75SectorsACallAndHearsDataTracksAsSilence)
{
    FakeDisc offset = mixedDisc(); // the same disc, starting at LBA 150
    for (auto& track : offset.tracks)
        track.lba += 150;
    offset.leadOut += 150;

    struct Case {
        const char* name;
        FakeDisc disc;
        std::int64_t first;
        int count;
        std::int64_t audioEnd; // the sectors from here on are data
    } const cases[] = {
        {"across a track into the data track", mixedDisc(), 200, 500, 500},
        {"first track past LBA 0", offset, 200, 500, 500},
        {"audio session's end into the data session", cdExtraDisc(), 49900, 300, 50000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive.changeDisc(c.disc);
        drive.reads.clear();
        ASSERT_EQ(source().tray(), TrayState::loaded);
        auto out = sectors(c.count);
        EXPECT_EQ(source().read(c.first, c.count, out), ReadStatus::ok);
        EXPECT_EQ(heard(out), expectedHeard(c.first, c.count, c.audioEnd, c.first + c.count));

        // One pass over the audio in calls of at most 75 sectors, none in the data.
        std::int64_t next = c.first + c.disc.tracks.front().lba;
        for (const auto& [lba, frames] : drive.reads) {
            EXPECT_EQ(lba, next);
            EXPECT_LE(frames, cdromMaxFramesPerRead);
            next = lba + frames;
        }
        EXPECT_EQ(next, c.audioEnd + c.disc.tracks.front().lba);
    }
}

TEST(CdromReadFailure, IsRetriedOnceThenHeardAsSilence)
{
    struct Case {
        const char* name;
        std::function<void(FakeDrive&)> fault;
        ReadStatus expected;
        std::int64_t silentFrom, silentTo; // of sectors 0 to 224
        std::vector<std::int64_t> readsAt; // the LBAs of the calls, in order
    } const cases[] = {
        {"a sector fails once", [](FakeDrive& d) { d.badSectors[100] = 1; }, ReadStatus::ok, 0, 0, {0, 75, 75, 150}},
        {"a sector always fails", [](FakeDrive& d) { d.badSectors[100] = -1; }, ReadStatus::failed, 75, 150,
         {0, 75, 75, 150}},
        {"the tray opens during the read",
         [](FakeDrive& d) { d.onRead = [&d] { if (d.reads.size() == 1) d.status = CdromDriveStatus::trayOpen; }; },
         ReadStatus::noDisc, 75, 225, {0, 75}},
        {"every read fails and the disc is gone",
         [](FakeDrive& d) { d.readError = EIO; d.status = CdromDriveStatus::noDisc; }, ReadStatus::noDisc, 0, 225,
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCdrom cdrom;
        LinuxCdrom& source = cdrom.loaded();
        c.fault(cdrom.drive);

        auto out = sectors(225);
        EXPECT_EQ(source.read(0, 225, out), c.expected);
        EXPECT_EQ(heard(out), expectedHeard(0, 225, c.silentFrom, c.silentTo));
        std::vector<std::int64_t> readsAt;
        for (const auto& [lba, frames] : cdrom.drive.reads)
            readsAt.push_back(lba);
        EXPECT_EQ(readsAt, c.readsAt);
    }
}

TEST_F(CdromRead, WithoutADiscReadsNothing)
{
    drive.status = CdromDriveStatus::trayOpen;
    ASSERT_EQ(source().tray(), TrayState::open);
    auto out = sectors(10);
    std::fill(out.begin(), out.end(), std::byte{0x11});
    EXPECT_EQ(source().read(0, 10, out), ReadStatus::noDisc);
    EXPECT_EQ(heard(out), expectedHeard(0, 10, 0, 10));
    EXPECT_TRUE(drive.reads.empty());
}

TEST_F(CdromRead, SectorsOutsideTheDiscAreSilentAndFailed)
{
    auto out = sectors(20);
    EXPECT_EQ(loaded().read(1490, 20, out), ReadStatus::failed); // the lead-out is at 1500
    EXPECT_EQ(heard(out), expectedHeard(1490, 20, 1490, 1510));

    auto small = sectors(2); // room for 2 of the 5 sectors asked for
    EXPECT_EQ(source().read(10, 5, small), ReadStatus::failed);
    EXPECT_EQ(heard(small), expectedHeard(10, 2));
}

} // namespace
} // namespace spindl::test
