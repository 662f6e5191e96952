#include "tests/cdrom/CdromFixture.h"
#include "tests/support/AudibleDrive.h"
#include "tests/support/ReadResults.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <functional>

namespace spindl::test {
namespace {

using CdromRead = CdromFixture;

TEST_F(CdromRead, ReadsAudioAtMost75SectorsACallAndHearsDataTracksAsSilence)
{
    FakeDisc offset = mixedDisc(); // the same disc, starting at LBA 150
    for (auto& track : offset.tracks) track.lba += 150;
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
        EXPECT_EQ(source().read(c.first, c.count, out), allRead);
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

// The LBAs of the reads the drive was asked for, in order.
std::vector<std::int64_t> readsAt(const FakeDrive& drive)
{
    std::vector<std::int64_t> at;
    for (const auto& [lba, frames] : drive.reads) at.push_back(lba);
    return at;
}

// The LBAs from..to-1, one read each, after `before`.
std::vector<std::int64_t> oneByOne(std::vector<std::int64_t> before, std::int64_t from, std::int64_t to,
                                   std::vector<std::int64_t> after = {})
{
    for (std::int64_t lba = from; lba < to; ++lba) before.push_back(lba);
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

TEST(CdromReadFailure, IsReadAgainSectorBySectorAndOnlyWhatStillFailsIsConcealed)
{
    struct Case {
        const char* name;
        std::function<void(FakeDrive&)> fault;
        ReadResult expected;
        std::vector<std::int64_t> heard;   // of sectors 0 to 224
        std::vector<std::int64_t> readsAt; // the LBAs of the calls, in order; empty: not checked
    } const cases[] = {
        {"a sector fails once", [](FakeDrive& d) { d.badSectors[100] = 1; }, allRead, expectedHeard(0, 225),
         oneByOne({0, 75}, 75, 150, {150})},
        // The pattern's samples rise steadily there: a straight line across
        // the sector puts back exactly what it held.
        {"a lone sector always fails: interpolated", [](FakeDrive& d) { d.badSectors[100] = -1; },
         unreadable({{100, 1, true}}), expectedHeard(0, 225),
         oneByOne(oneByOne(oneByOne({0, 75}, 75, 150), 100, 101), 100, 101, {150})},
        {"a stretch always fails: silent there alone",
         [](FakeDrive& d) {
             for (std::int64_t s = 140; s < 160; ++s) d.badSectors[s] = -1;
         },
         silentAt(140, 20),
         expectedHeard(0, 225, 140, 160),
         {}},
        {"two stretches",
         [](FakeDrive& d) {
             for (const std::int64_t s : {20, 21, 22, 200, 201}) d.badSectors[s] = -1;
         },
         unreadable({{20, 3, false}, {200, 2, false}}),
         [] {
             auto heard = expectedHeard(0, 225, 20, 23);
             heard[200] = heard[201] = -1;
             return heard;
         }(),
         {}},
        {"the tray opens during the read",
         [](FakeDrive& d) {
             d.onRead = [&d] {
                 if (d.reads.size() == 1) d.status = CdromDriveStatus::trayOpen;
             };
         },
         gone,
         expectedHeard(0, 225, 75, 225),
         {0, 75}},
        {"every read fails and the disc is gone",
         [](FakeDrive& d) {
             d.readError = EIO;
             d.status = CdromDriveStatus::noDisc;
         },
         gone,
         expectedHeard(0, 225, 0, 225),
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCdrom cdrom;
        LinuxCdrom& source = cdrom.loaded();
        c.fault(cdrom.drive);

        auto out = sectors(225);
        EXPECT_EQ(source.read(0, 225, out), c.expected);
        EXPECT_EQ(heard(out), c.heard);
        if (!c.readsAt.empty()) {
            EXPECT_EQ(readsAt(cdrom.drive), c.readsAt);
        }
    }
}

// The drive tells a stretch once, with its track and time, though it spans
// the source's reads ahead and the ring's jobs.
TEST_F(CdromRead, AStretchIsToldOnceWithItsTrackAndTimeThoughItSpansReads)
{
    drive.changeDisc(FakeDisc::audio({300, 6000}));
    // Track 2 from 1:00 to past 1:02: silent; then a lone sector at 1:10.
    for (std::int64_t s = 300 + 4500; s < 300 + 4660; ++s) drive.badSectors[s] = -1;
    drive.badSectors[300 + 5250] = -1;
    AudibleDrive audible(source(), clock);
    for (const char* command : {"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 02:00:58:00"})
        ASSERT_EQ(audible.device.mciSendString(command, nullptr, 0, 0), 0u) << command;
    std::array<char, 32> mode{};
    for (int second = 0; second < 15; ++second) {
        clock.advanceBy(Milliseconds(1000));
        audible.device.mciSendString("status cdaudio mode", mode.data(), mode.size(), 0);
    }
    EXPECT_EQ(audible.reported,
              (std::vector<std::string>{"cannot read track 2 at 1:00; it plays as silence",
                                        "cannot read track 2 at 1:10; the sound there is concealed"}));
}

TEST_F(CdromRead, WithC2PointersOnlyTheFlaggedSamplesAreConcealed)
{
    // Sector 111 holds the sample where the pattern's right channel steps
    // from 0 to 1 (sample 65536, its frame 268): interpolating across the
    // whole sector smears that step, interpolating across a few flagged
    // samples away from it does not.
    struct Case {
        const char* name;
        bool c2;
        std::int64_t heard111; // sectorHeard() of sector 111
    } const cases[] = {
        {"the drive flags the bad bytes", true, 111},
        {"a drive without C2 pointers", false, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCdrom cdrom;
        LinuxCdrom& source = cdrom.loaded();
        cdrom.drive.c2 = c.c2;
        cdrom.drive.c2Bytes[111] = {40, 41, 42, 43, 44, 45, 46, 47, 1200, 1201};
        auto out = sectors(75);
        EXPECT_EQ(source.read(75, 75, out), unreadable({{111, 1, true}}));
        auto expected = expectedHeard(75, 75);
        expected[111 - 75] = c.heard111;
        EXPECT_EQ(heard(out), expected);
    }
}

TEST_F(CdromRead, ReadsASecondAheadAndNothingWhileNotAsked)
{
    auto out = sectors(8);
    for (std::int64_t first = 0; first < 160; first += 8) ASSERT_EQ(loaded().read(first, 8, out), allRead);
    EXPECT_EQ(drive.reads, (std::vector<std::pair<std::int64_t, int>>{{0, 75}, {75, 75}, {150, 75}}));
    // A pause: tray() is asked, the drive reads nothing and can spin down.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(source().tray(), TrayState::loaded);
    EXPECT_EQ(drive.reads.size(), 3u);
    // Up to the end of a track: sectors 296 to 299, then track 2.
    drive.reads.clear();
    out = sectors(8);
    ASSERT_EQ(source().read(296, 8, out), allRead);
    EXPECT_EQ(heard(out), expectedHeard(296, 8));
    EXPECT_EQ(drive.reads, (std::vector<std::pair<std::int64_t, int>>{{296, 4}, {300, 75}}));
}

TEST_F(CdromRead, ADamagedDiscReadingSlowerThanRealTimeNeverLetsTheRingRunDry)
{
    // Good sectors read at 4.4 times the audio rate; a read that fails takes
    // 400 ms more. Four seconds of damage on a disc of 40 s.
    drive.changeDisc(FakeDisc::audio({3000}));
    drive.clock = &clock;
    drive.perSector = Milliseconds(3);
    drive.perFailure = Milliseconds(400);
    for (std::int64_t s = 1000; s < 1300; ++s) drive.badSectors[s] = -1;
    ASSERT_EQ(source().tray(), TrayState::loaded);

    // The ring: two seconds, woken with a quarter free, read 8 sectors a job.
    constexpr double capacity = 2000, perJob = 8 * 1000.0 / 75;
    double queued = 1500; // ms of sound ahead of the listener
    double lowest = queued;
    auto out = sectors(8);
    std::vector<std::int64_t> heardAll;
    ReadResult damaged; // every read's, joined
    for (std::int64_t first = 0; first < 3000; first += 8) {
        if (queued + perJob > capacity) { // full: the listener plays on
            const Milliseconds wait(static_cast<std::int64_t>(std::ceil(queued + perJob - capacity)));
            clock.advanceBy(wait);
            queued -= static_cast<double>(wait.count());
        }
        const Milliseconds before = clock.now();
        for (const Unreadable& run : source().read(first, 8, out).unreadable)
            damaged.add(run.first, run.count, run.concealed);
        queued -= static_cast<double>((clock.now() - before).count());
        lowest = std::min(lowest, queued);
        queued += perJob;
        const auto got = heard(out);
        heardAll.insert(heardAll.end(), got.begin(), got.end());
    }
    EXPECT_GT(lowest, 0);
    // Concealed from the damage's start, within a second of its end; every
    // sector from there on is heard in its place.
    for (std::int64_t s = 0; s < 1000; ++s) ASSERT_EQ(heardAll[static_cast<std::size_t>(s)], s);
    for (std::int64_t s = 1000; s < 1300; ++s) ASSERT_EQ(heardAll[static_cast<std::size_t>(s)], -1) << s;
    for (std::int64_t s = 1375; s < 3000; ++s) ASSERT_EQ(heardAll[static_cast<std::size_t>(s)], s);
    // And said to be so: one silent stretch from the damage's start.
    ASSERT_EQ(damaged.unreadable.size(), 1u);
    EXPECT_EQ(damaged.unreadable[0].first, 1000);
    EXPECT_FALSE(damaged.unreadable[0].concealed);
    EXPECT_GE(damaged.unreadable[0].first + damaged.unreadable[0].count, 1300);
    EXPECT_LE(damaged.unreadable[0].first + damaged.unreadable[0].count, 1375);
}

TEST_F(CdromRead, WithoutADiscReadsNothing)
{
    drive.status = CdromDriveStatus::trayOpen;
    ASSERT_EQ(source().tray(), TrayState::open);
    auto out = sectors(10);
    std::fill(out.begin(), out.end(), std::byte{0x11});
    EXPECT_EQ(source().read(0, 10, out), gone);
    EXPECT_EQ(heard(out), expectedHeard(0, 10, 0, 10));
    EXPECT_TRUE(drive.reads.empty());
}

TEST_F(CdromRead, SectorsOutsideTheDiscAreSilentAndUnreadable)
{
    auto out = sectors(20);
    EXPECT_EQ(loaded().read(1490, 20, out), silentAt(1500, 10)); // the lead-out is at 1500
    EXPECT_EQ(heard(out), expectedHeard(1490, 20, 1490, 1510));

    auto small = sectors(2); // room for 2 of the 5 sectors asked for
    EXPECT_EQ(source().read(10, 5, small), silentAt(12, 3));
    EXPECT_EQ(heard(small), expectedHeard(10, 2));
}

} // namespace
} // namespace spindl::test
