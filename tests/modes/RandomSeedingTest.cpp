#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

namespace spindl {
namespace {

using namespace test;

// The generator is re-seeded before every single draw, redraws included.
TEST(RandomSeeding, ShuffleAndRandomReseedBeforeEveryDraw)
{
    const std::vector<std::string_view> fourTracks{"0:10", "0:12", "0:08", "0:11"};

    TestPlayer shuffle{fourTracks, {0.5, 0.5, 0.5, 0.0, 0.9, 0.3}}; // 3, two duplicates, then 1, 4, 2
    shuffle.toolkit.click(shuffle.form.cmd_shuf);
    EXPECT_EQ(shuffle.player.random.calls(), "RNRNRNRNRNRN");
    EXPECT_EQ(shuffle.form.lbl_cue.caption(), "C u e:  3 1 4 2");

    TestPlayer random{fourTracks, {0.3, 0.8}};
    random.toolkit.click(random.form.cmd_rand);
    EXPECT_EQ(random.player.random.calls(), "RN");
    random.toolkit.advance(Milliseconds(14000)); // track 2 ends, the next tick picks again
    EXPECT_EQ(random.player.random.calls(), "RNRN");
}

} // namespace
} // namespace spindl
