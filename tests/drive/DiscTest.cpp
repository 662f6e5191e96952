/*
 * Checks how track-length texts become a Disc: which texts are read, how they turn into frames at
 * 75 a second, how many tracks a disc may have, and that the built-in discs stay within plausible
 * sizes. A refused disc shows as an empty result, so the tests that go on to read tracks assert
 * the result first.
 */
#include "drive/disc/Disc.h"

#include <gtest/gtest.h>

#include <string>

namespace spindl {
namespace {

TEST(Disc, ReadsTrackLengthsInFrames)
{
    const auto disc = Disc::fromLengths({"4:12", "03:05", "0:01", "99:59"});
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->trackFrames, (std::vector<int>{252 * 75, 185 * 75, 75, 5999 * 75}));
}

TEST(Disc, RefusesLengthsThatDoNotReadMinutesAndSeconds)
{
    for (const char* bad : {"4:60", "4:1", "4:123", "412", "123:00", ":12", "4:", "a:bc", "4:1x", " 4:12",
                            "4:12 ", "-4:12", "4.12", "", "0:00", "00:00"}) {
        SCOPED_TRACE(bad);
        // The good 3:00 comes first, so one bad length is enough to refuse the whole disc.
        EXPECT_FALSE(Disc::fromLengths({"3:00", bad}));
    }
}

TEST(Disc, HasOneTo99Tracks)
{
    EXPECT_FALSE(Disc::fromLengths({}));
    const std::vector<std::string_view> ninetyNine(99, "2:00");
    EXPECT_TRUE(Disc::fromLengths(ninetyNine));
    const std::vector<std::string_view> hundred(100, "2:00");
    EXPECT_FALSE(Disc::fromLengths(hundred));
}

TEST(Disc, TheBuiltInSetIsThreeRealisticDiscs)
{
    const auto discs = builtInDiscs();
    ASSERT_EQ(discs.size(), 3u);
    const std::size_t counts[] = {12, 14, 10};
    for (std::size_t i = 0; i < discs.size(); ++i) {
        ASSERT_TRUE(discs[i]);
        EXPECT_EQ(discs[i]->trackFrames.size(), counts[i]);
        for (const int frames : discs[i]->trackFrames) {
            EXPECT_GE(frames, (2 * 60 + 30) * Disc::framesPerSecond);
            EXPECT_LE(frames, 6 * 60 * Disc::framesPerSecond);
        }
    }
}

} // namespace
} // namespace spindl
