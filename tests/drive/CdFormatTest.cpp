/*
 * Checks how times and track lengths written as text become frame counts and tables of contents,
 * and which input is refused. Times are also written back to text, and the two directions must
 * agree. Tables made elsewhere go through readableToc, which shortens or rejects them, and the
 * built-in discs are held to plausible track counts and lengths.
 */
#include "drive/CdFormat.h"
#include "drive/disc/BuiltInDisc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace spindl {
namespace {

// The digit count is an upper limit for the minutes only: "4:2:3" passes with 2, "123:00:00" does
// not. Seconds stay below 60 and frames below 75, so "04:12:03" is 252 * 75 + 3 = 18903.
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
    // Five minute digits leave room for the largest value: 1234567 frames are 274:20:67.
    for (const std::int64_t frames : {0L, 1L, 74L, 75L, 4499L, 449999L, 1234567L})
        EXPECT_EQ(cd::readMsf(cd::msfText(frames), 5), frames);
}

TEST(CdFormat, TrackLengthsReadAsMinutesAndSeconds)
{
    // Each start is the sum of the lengths before it, here 0, 252, 437 and 438 s.
    const auto toc = tocOfLengths({"4:12", "03:05", "0:01", "99:59"});
    ASSERT_TRUE(toc);
    const DiscToc expected{{{0, 252 * 75, true},
                            {252 * 75, 185 * 75, true},
                            {437 * 75, 75, true},
                            {438 * 75, 5999 * 75, true}}};
    EXPECT_EQ(*toc, expected);
}

TEST(CdFormat, RefusesLengthsThatDoNotReadMinutesAndSeconds)
{
    for (const char* bad : {"4:60", "4:1", "4:123", "412", "123:00", ":12", "4:", "a:bc", "4:1x", " 4:12",
                            "4:12 ", "-4:12", "4.12", "", "0:00", "00:00"}) {
        SCOPED_TRACE(bad);
        // The bad length follows a good one, so a single bad entry must refuse the whole list.
        EXPECT_FALSE(tocOfLengths({"3:00", bad}));
    }
}

TEST(CdFormat, HasOneTo99Tracks)
{
    EXPECT_FALSE(tocOfLengths({}));
    const std::vector<std::string_view> ninetyNine(99, "2:00");
    EXPECT_TRUE(tocOfLengths(ninetyNine));
    // Unlike readableToc, which cuts a long table, this refuses the hundredth track.
    const std::vector<std::string_view> hundred(100, "2:00");
    EXPECT_FALSE(tocOfLengths(hundred));
}

TEST(CdFormat, AReadableTableIsCutTo99TracksAndABrokenOneIsNone)
{
    DiscToc many;
    // Track index 3 is made a data track, to show that the cut keeps the flag.
    for (int i = 0; i < 120; ++i) many.tracks.push_back({i * 75, 75, i != 3});
    const auto read = readableToc(many);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tracks.size(), 99u);
    EXPECT_EQ(read->tracks[3], (TocTrack{225, 75, false}));

    // In order: no tracks, a first start other than 0, an empty track, a gap, an overlap and an
    // excessive length.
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
        ASSERT_TRUE(discs[i]);
        EXPECT_EQ(discs[i]->tracks.size(), counts[i]);
        for (const TocTrack& track : discs[i]->tracks) {
            // From 2:30 to 6:00, which is 11250 to 27000 frames.
            EXPECT_GE(track.length, (2 * 60 + 30) * cd::framesPerSecond);
            EXPECT_LE(track.length, 6 * 60 * cd::framesPerSecond);
        }
    }
}

} // namespace
} // namespace spindl
