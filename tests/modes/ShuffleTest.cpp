#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

// Back where the stop action leaves the window, with the refresh that
// shuffle started still running.
void expectOff(const TestPlayer& p)
{
    EXPECT_EQ(states(p.form), afterStartUp());
    EXPECT_FALSE(p.form.ShuffleFlag);
    EXPECT_EQ(p.form.ShufflePos, 0);
    EXPECT_EQ(p.drive.mode(), "stopped");
}

struct DrawCase {
    const char* name;
    int tracks;
    std::vector<double> values;
    std::vector<int> expected;
};

// The draw takes n = 1 + whole part of N * r and draws again on a duplicate;
// a source that keeps repeating itself still ends with a permutation, the
// missing tracks taken smallest first.
TEST(ShuffleDraw, RedrawsDuplicatesAndEndsWithAPermutationEvenWithARepeatingSource)
{
    const std::vector<DrawCase> cases{
        {"distinct values in turn", 4, {0.5, 0.0, 0.9, 0.3}, {3, 1, 4, 2}},
        {"a duplicate is drawn again", 3, {0.67, 0.67, 0.0, 0.34}, {3, 1, 2}},
        {"redraws until a new track", 4, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.99, 0.3}, {1, 4, 2, 3}},
        {"one value forever", 4, {0.5}, {3, 1, 2, 4}},
        {"two values forever", 5, {0.0, 0.99}, {1, 5, 2, 3, 4}},
        {"three values on twelve tracks", 12, {0.95, 0.05, 0.5}, {12, 1, 7, 2, 3, 4, 5, 6, 8, 9, 10, 11}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer p{sameLengths(c.tracks, "0:30"), c.values, Refresh::stopped};
        p.toolkit.click(p.form.cmd_shuf);

        std::vector<int> list = c.expected;
        list.resize(30, 100);
        EXPECT_EQ(entries(p.form.ShuffleList, 30), list);
        EXPECT_EQ(p.form.lbl_cue.caption(), cueLine(c.expected));
        EXPECT_FALSE(p.form.ShuffleCount);
    }
}

TEST(ShuffleClick, StopsEverythingAsksForTheTrackCountAndStartsTheTimer)
{
    TestPlayer p{sameLengths(6, "0:30"), {0.1, 0.3, 0.5, 0.7, 0.9, 0.0}, Refresh::stopped};
    Form1& form = p.form;
    p.toolkit.click(form.Command1);
    p.clearLog();

    p.toolkit.click(form.cmd_shuf);
    ASSERT_EQ(p.commands(), stopAction(1) + Commands{"status cdaudio number of tracks"});
    EXPECT_TRUE(p.log().back().replyWanted);

    EXPECT_TRUE(form.ShuffleFlag);
    EXPECT_FALSE(form.RandomFlag);
    EXPECT_EQ(form.ShufflePos, 0);
    EXPECT_EQ(states(form), with(afterStartUp(), {{"Command1", "off"},
                                                  {"Command4", "off"},
                                                  {"Command8", "on"},
                                                  {"Command9", "on"},
                                                  {"Command11", "off"},
                                                  {"cmd_rand", "off"},
                                                  {"cmd_prog", "off"},
                                                  {"ShuffleTimer", "on"},
                                                  {"lblds", "shown: Disk Status: Shuffling Tracks"},
                                                  {"lbl_shuf", "shown: SHUFFLE"},
                                                  {"lbl_cue", "shown: C u e:  1 2 4 5 6 3"}}));
}

struct OrderCase {
    std::vector<std::string_view> lengths;
    std::vector<double> values;
    std::vector<int> order;
};

// Each entry plays once the drive has stopped, the disc's last track to the
// end of the disc and every other one to the start of the next; after the
// last entry the next stopped tick ends the mode through the stop action.
TEST(ShufflePlay, PlaysTheOrderOneTrackPerStoppedTickThenEnds)
{
    const std::vector<OrderCase> cases{
        {{"0:12", "0:08", "0:15", "0:10"}, {0.5, 0.0, 0.9, 0.3}, {3, 1, 4, 2}},
        {{"0:12", "0:08", "0:15", "0:10"}, {0.9, 0.0, 0.3, 0.5}, {4, 1, 2, 3}},
        {{"0:09"}, {0.7}, {1}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.order));
        TestPlayer p{c.lengths, c.values, Refresh::stopped};
        const int n = static_cast<int>(c.lengths.size());
        p.toolkit.click(p.form.cmd_shuf);
        ASSERT_EQ(entries(p.form.ShuffleList, n), c.order);
        EXPECT_EQ(p.form.lbl_cue.caption(), cueLine(c.order));
        const Milliseconds clicked = p.now();
        p.clearLog();

        // While each track plays, the drive is on it and only its cell is red.
        std::vector<PlaySample> samples;
        ASSERT_TRUE(
            p.advanceUntil([&] { return !p.form.ShuffleFlag; }, Milliseconds(200000), Milliseconds(4000), samples));
        std::vector<PlaySample> expectedSamples;
        Commands expected;
        std::vector<Milliseconds> lengths;
        for (int track : c.order) {
            expectedSamples.push_back(playing(track));
            expected.push_back(modePlay(track, n));
            lengths.push_back(trackLength(c.lengths[static_cast<std::size_t>(track - 1)]));
        }
        EXPECT_EQ(samples, expectedSamples);

        const CallLog plays = playsOf(p.log());
        EXPECT_EQ(commandsOf(plays), expected);
        for (const LoggedCall& play : plays) EXPECT_FALSE(play.replyWanted);
        const Milliseconds lastEnd = expectBackToBack(plays, lengths, clicked, Milliseconds(2600));
        EXPECT_LE(p.now(), lastEnd + Milliseconds(2800));
        expectOff(p);
    }
}

TEST(ShufflePlay, ASecondClickDrawsANewOrder)
{
    TestPlayer p{sameLengths(4, "0:20"), {0.5, 0.0, 0.9, 0.3, 0.0, 0.3, 0.5, 0.9}, Refresh::stopped};
    p.toolkit.click(p.form.cmd_shuf);
    ASSERT_EQ(entries(p.form.ShuffleList, 4), (std::vector<int>{3, 1, 4, 2}));
    p.toolkit.advance(Milliseconds(2500));
    ASSERT_EQ(p.form.ShufflePos, 1);
    ASSERT_EQ(p.drive.mode(), "playing");

    p.toolkit.click(p.form.cmd_shuf);
    EXPECT_EQ(entries(p.form.ShuffleList, 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(p.form.lbl_cue.caption(), "C u e:  1 2 3 4");
    EXPECT_EQ(p.form.ShufflePos, 0);
    EXPECT_EQ(p.drive.mode(), "stopped");
    p.clearLog();
    p.toolkit.advance(Milliseconds(2500));
    EXPECT_EQ(commandsOf(playsOf(p.log())), Commands{"play cdaudio from 1 to 2:00:00:00"});
}

TEST(ShufflePlay, PauseAfterASearchEndsShuffleButKeepsTheCueLine)
{
    TestPlayer p{sameLengths(5, "0:40"), {0.3, 0.9, 0.5, 0.1, 0.7}, Refresh::stopped};
    Form1& form = p.form;
    p.toolkit.click(form.cmd_shuf);
    const std::string cue = form.lbl_cue.caption();
    p.toolkit.advance(Milliseconds(2500));
    p.hold(form.Command8, Milliseconds(1000));
    ASSERT_TRUE(form.Command2.enabled());

    p.toolkit.click(form.Command2);
    EXPECT_FALSE(form.ShuffleFlag);
    EXPECT_EQ(form.ShufflePos, 0);
    EXPECT_FALSE(form.ShuffleTimer.enabled());
    EXPECT_FALSE(form.lbl_shuf.visible());
    EXPECT_TRUE(form.lbl_cue.visible());
    EXPECT_EQ(form.lbl_cue.caption(), cue);
    EXPECT_FALSE(form.cmd_rand.enabled());
    EXPECT_FALSE(form.cmd_prog.enabled());

    p.clearLog();
    p.toolkit.advance(Milliseconds(30000));
    EXPECT_TRUE(playsOf(p.log()).empty());
}

// The order has 30 positions: on a longer disc tracks 1 to 30 are shuffled
// and played, each to the start of the next, and the mode ends after 30.
TEST(ShuffleLimits, ADiscOfMoreThanThirtyTracksShufflesTheFirstThirty)
{
    TestPlayer p{sameLengths(35, "0:03"), {0.1, 0.7, 0.35, 0.95, 0.5, 0.2, 0.8, 0.05, 0.6, 0.4}, Refresh::stopped};
    p.toolkit.click(p.form.cmd_shuf);

    const std::vector<int> drawn = entries(p.form.ShuffleList, 30);
    EXPECT_EQ(p.form.lbl_cue.caption(), cueLine(drawn));
    std::vector<int> sorted = drawn;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> oneToThirty(30);
    std::iota(oneToThirty.begin(), oneToThirty.end(), 1);
    EXPECT_EQ(sorted, oneToThirty);

    p.clearLog();
    ASSERT_TRUE(p.advanceUntil([&] { return !p.form.ShuffleFlag; }, Milliseconds(400000)));
    Commands expected;
    for (int track : drawn) expected.push_back(modePlay(track, 35));
    EXPECT_EQ(commandsOf(playsOf(p.log())), expected);
    expectOff(p);
}

struct CountCase {
    const char* name;
    std::function<void(ScriptedMci&)> script;
};

// A track count that cannot be read gives an empty order; the first stopped
// tick ends the mode and no track is played, also when the count can be read
// again by then.
TEST(ShuffleLimits, ATrackCountThatIsNoNumberGivesAnEmptyOrder)
{
    const std::vector<CountCase> cases{
        {"reply without a number", [](ScriptedMci& s) { s.reply("status cdaudio number of tracks", "twelve"); }},
        {"failed at the click only", [](ScriptedMci& s) { s.fail("status cdaudio number of tracks", 2); }},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer p{sameLengths(12, "0:30"), {0.5}, Refresh::stopped};
        c.script(p.scripted);
        p.toolkit.click(p.form.cmd_shuf);
        EXPECT_EQ(p.form.lbl_cue.caption(), "C u e: ");
        EXPECT_EQ(entries(p.form.ShuffleList, 30), std::vector<int>(30, 100));
        EXPECT_TRUE(p.form.ShuffleFlag);

        p.clearLog();
        p.toolkit.advance(Milliseconds(2500));
        EXPECT_TRUE(playsOf(p.log()).empty());
        EXPECT_FALSE(p.form.ShuffleFlag);
        EXPECT_FALSE(p.form.ShuffleTimer.enabled());
        EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Stopped");
    }
}

} // namespace
} // namespace spindl
