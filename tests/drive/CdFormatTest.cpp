/*
 * Checks the arithmetic of CD times and the rules for tables of contents. Most tests run a table
 * of cases and name the failing one through SCOPED_TRACE. Times are counted in frames, 75 to the
 * second, and are read from text, written back and converted to clock times, with the rounding
 * pinned down at the edges. Tables are built from track lengths or cut down from a given one, and
 * a rule broken anywhere leaves no table at all. The built-in discs are checked last.
 */
#include "drive/CdFormat.h"
#include "drive/disc/BuiltInDisc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace spindl {
namespace {

// The second argument is the most digits the minutes may have, not a fixed width: "4:2:3" is read
// with 2, "123:00:00" is refused with 2. Seconds stop at 59 and frames at 74, and a wrong field
// gives no value instead of carrying over. "04:12:03" is 252 * 75 + 3 = 18903 frames.
TEST(CdTime, ReadsMinutesSecondsAndFrames)
{
    struct Case {
        const char* text;
        int minuteDigits;
        std::optional<std::int64_t> frames;
    };
    const Case cases[] = {
        {"00:00:00", 2, 0},
        {"04:12:03", 2, (4 * 60 + 12) * 75 + 3},
        {"4:2:3", 2, (4 * 60 + 2) * 75 + 3},
        {"99:59:74", 2, cd::lastAddressableFrame},
        {"1234:00:00", 4, 1234 * 60 * 75},
        {"123:00:00", 2, std::nullopt},
        {"00:60:00", 2, std::nullopt},
        {"00:00:75", 2, std::nullopt},
        {"00:000:00", 2, std::nullopt},
        {"00:00", 2, std::nullopt},
        {"00:00:00:00", 2, std::nullopt},
        {":00:00", 2, std::nullopt},
        {"00::00", 2, std::nullopt},
        {"00:00:", 2, std::nullopt},
        {" 0:00:00", 2, std::nullopt},
        {"-1:00:00", 2, std::nullopt},
        {"", 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cd::readMsf(c.text, c.minuteDigits), c.frames);
    }
}

TEST(CdTime, WritesTwoDigitFieldsAndWiderMinutesWhenNeeded)
{
    EXPECT_EQ(cd::msfText(0), "00:00:00");
    EXPECT_EQ(cd::msfText((4 * 60 + 12) * 75 + 3), "04:12:03");
    EXPECT_EQ(cd::msfText(cd::lastAddressableFrame), "99:59:74");
    EXPECT_EQ(cd::msfText(cd::lastAddressableFrame + 1), "100:00:00");
    // The values sit on both sides of a second and just under a minute and 100 minutes. The last
    // is over 274 minutes, so the reader must allow more than two minute digits; 5 is ample.
    for (const std::int64_t frames : {0L, 1L, 74L, 75L, 4499L, 449999L, 1234567L})
        EXPECT_EQ(cd::readMsf(cd::msfText(frames), 5), frames);
}

// Times without a frame field are cut down, not rounded: 74 frames still read 0:00. The optional
// second argument pads the minutes to at least that width and never shortens them, as 123:04
// shows.
TEST(CdTime, WritesTimesAsPeopleAndDrivesReadThem)
{
    struct Case {
        std::int64_t frames;
        const char* minutesSeconds;
        const char* twoDigitMinutes;
        const char* inTrack7; // tt:mm:ss:ff
    } const cases[] = {
        {0, "0:00", "00:00", "07:00:00:00"},
        {74, "0:00", "00:00", "07:00:00:74"},
        {75, "0:01", "00:01", "07:00:01:00"},
        {cd::framesOf(0, 59, 74), "0:59", "00:59", "07:00:59:74"},
        {cd::framesOf(1, 0, 0), "1:00", "01:00", "07:01:00:00"},
        {cd::framesOf(12, 40, 3), "12:40", "12:40", "07:12:40:03"},
        {cd::lastAddressableFrame, "99:59", "99:59", "07:99:59:74"},
        {cd::framesOf(123, 4, 5), "123:04", "123:04", "07:123:04:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(cd::minutesSecondsText(c.frames), c.minutesSeconds);
        EXPECT_EQ(cd::minutesSecondsText(c.frames, 2), c.twoDigitMinutes);
        EXPECT_EQ(cd::tmsfText(7, c.frames), c.inTrack7);
    }
    EXPECT_EQ(cd::tmsfText(12, 0), "12:00:00:00");
}

// A frame lasts 13.33 ms, so frame 1 is 13 ms cut down but is first reached at 14 ms. Frame 3
// falls exactly on 40 ms and both agree.
TEST(CdTime, ConvertsFramesToClockTimesAndBack)
{
    struct Case {
        std::int64_t frames;
        std::int64_t milliseconds; // cut down
        std::int64_t toReach;      // the frame's first whole millisecond
        std::int64_t microseconds; // cut down
    } const cases[] = {
        {0, 0, 0, 0},
        {1, 13, 14, 13'333},
        {2, 26, 27, 26'666},
        {3, 40, 40, 40'000},
        {75, 1000, 1000, 1'000'000},
        {cd::lastAddressableFrame, 5'999'986, 5'999'987, 5'999'986'666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(cd::millisecondsOf(c.frames), c.milliseconds);
        EXPECT_EQ(cd::millisecondsToReach(c.frames), c.toReach);
        EXPECT_EQ(cd::framesIn(c.toReach), c.frames);
        // One millisecond earlier is still the frame before. For frame 0 this asks about -1 ms,
        // which must give 0 and not a negative frame.
        EXPECT_EQ(cd::framesIn(c.toReach - 1), std::max<std::int64_t>(c.frames - 1, 0));
        EXPECT_EQ(cd::microsecondsOf(c.frames), c.microseconds);
        // Microseconds cut down lie just short of the frame, 13333 for frame 1, so the way back
        // has to round to the nearest; cutting down again would give 0.
        EXPECT_EQ(cd::nearestFrame(c.microseconds), c.frames);
    }
    // Half a frame (6 666.6 µs) rounds to the nearer frame.
    EXPECT_EQ(cd::nearestFrame(6'666), 0);
    EXPECT_EQ(cd::nearestFrame(6'667), 1);
}

// Sectors outside the disc go to the nearest end: -5 gives the first track, and 251, just past the
// last sector, gives the last.
TEST(CdFormat, TheTrackAtASectorIsTheLastThatStartsAtOrBeforeIt)
{
    const DiscToc toc{{{0, 100, true}, {100, 150, true}, {250, 1, false}}};
    struct Case {
        std::int64_t sector;
        std::size_t track;
    } const cases[] = {
        {-5, 0}, {0, 0}, {99, 0}, {100, 1}, {249, 1}, {250, 2}, {251, 2}, {1'000'000'000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sector);
        EXPECT_EQ(toc.trackAt(c.sector), c.track);
    }
    // A table with no tracks also gives 0, so the result is an index only when the table isn't
    // empty.
    EXPECT_EQ(DiscToc{}.trackAt(10), 0u);
}

TEST(CdFormat, TrackLengthsReadAsMinutesAndSeconds)
{
    const auto toc = tocOfLengths({"4:12", "03:05", "0:01", "99:59"});
    ASSERT_TRUE(toc);
    // Each track starts where the one before ends: 252 s, then 252 + 185 = 437 s, then 438 s.
    const DiscToc expected{
        {{0, 252 * 75, true}, {252 * 75, 185 * 75, true}, {437 * 75, 75, true}, {438 * 75, 5999 * 75, true}}};
    EXPECT_EQ(*toc, expected);
}

TEST(CdFormat, RefusesLengthsThatDoNotReadMinutesAndSeconds)
{
    // Minutes take one or two digits, seconds exactly two and below 60, with nothing around them.
    // A length of zero is refused even when well written.
    for (const char* bad : {"4:60", "4:1", "4:123", "412", "123:00", ":12", "4:", "a:bc", "4:1x", " 4:12", "4:12 ",
                            "-4:12", "4.12", "", "0:00", "00:00"}) {
        SCOPED_TRACE(bad);
        // The good "3:00" in front shows that one bad length refuses the whole list.
        EXPECT_FALSE(tocOfLengths({"3:00", bad}));
    }
}

TEST(CdFormat, HasOneTo99Tracks)
{
    EXPECT_FALSE(tocOfLengths({}));
    const std::vector<std::string_view> ninetyNine(99, "2:00");
    EXPECT_TRUE(tocOfLengths(ninetyNine));
    const std::vector<std::string_view> hundred(100, "2:00");
    EXPECT_FALSE(tocOfLengths(hundred));
}

TEST(CdFormat, AReadableTableIsCutTo99TracksAndABrokenOneIsNone)
{
    DiscToc many;
    // The fourth track is data, to show below that the cut keeps the kind of a track as well as
    // its place, 3 * 75 = 225.
    for (int i = 0; i < 120; ++i) many.tracks.push_back({i * 75, 75, i != 3});
    const auto read = readableToc(many);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tracks.size(), 99u);
    EXPECT_EQ(read->tracks[3], (TocTrack{225, 75, false}));

    // In turn: no tracks, a start other than 0, a track of no length, a gap (75 to 80), an overlap
    // (70 before 75) and a length of 2^41 frames.
    const DiscToc broken[] = {
        {},
        {{{1, 75, true}}},
        {{{0, 75, true}, {75, 0, true}}},
        {{{0, 75, true}, {80, 75, true}}},
        {{{0, 75, true}, {70, 75, true}}},
        {{{0, std::int64_t{1} << 41, true}}},
    };
    for (const DiscToc& toc : broken) EXPECT_FALSE(readableToc(toc));
}

TEST(CdFormat, TheBuiltInSetIsThreeRealisticDiscs)
{
    const auto discs = builtInDiscs();
    ASSERT_EQ(discs.size(), 3u);
    const std::size_t counts[] = {12, 14, 10};
    for (std::size_t i = 0; i < discs.size(); ++i) {
        // A disc may be missing, so this is checked before it is looked into.
        ASSERT_TRUE(discs[i]);
        EXPECT_EQ(discs[i]->tracks.size(), counts[i]);
        for (const TocTrack& track : discs[i]->tracks) {
            // Each track lasts between 2:30 and 6:00, which is 11250 to 27000 frames, both ends
            // included.
            EXPECT_GE(track.length, (2 * 60 + 30) * cd::framesPerSecond);
            EXPECT_LE(track.length, 6 * 60 * cd::framesPerSecond);
        }
    }
}

} // namespace
} // namespace spindl
