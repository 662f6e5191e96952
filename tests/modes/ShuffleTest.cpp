#include "tests/modes/ModeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace modes_test;

std::vector<int> order(const Form1& form, int count)
{
    std::vector<int> drawn;
    for (int position = 1; position <= count; ++position) drawn.push_back(form.ShuffleList[position]);
    return drawn;
}

std::string cueOf(const std::vector<int>& tracks)
{
    std::string cue = "C u e: ";
    for (int track : tracks) cue += " " + std::to_string(track);
    return cue;
}

std::string playOf(int track, int trackCount)
{
    if (track == trackCount) return "play cdaudio from " + std::to_string(track);
    return "play cdaudio from " + std::to_string(track) + " to " + std::to_string(track + 1) + ":00:00:00";
}

void expectOff(ModePlayer& p)
{
    EXPECT_FALSE(p.form.ShuffleFlag);
    EXPECT_EQ(p.form.ShufflePos, 0);
    EXPECT_FALSE(p.form.ShuffleTimer.enabled());
    EXPECT_FALSE(p.form.lbl_shuf.visible());
    EXPECT_FALSE(p.form.lbl_cue.visible());
    EXPECT_TRUE(p.form.cmd_rand.enabled());
    EXPECT_TRUE(p.form.cmd_prog.enabled());
    EXPECT_EQ(p.player.drive.mode(), "stopped");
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
        ModePlayer p{sameLengths(c.tracks, "0:30"), c.values};
        p.toolkit.click(p.form.cmd_shuf);

        EXPECT_EQ(order(p.form, c.tracks), c.expected);
        for (int position = c.tracks + 1; position <= 30; ++position)
            EXPECT_EQ(p.form.ShuffleList[position], 100) << position;
        EXPECT_EQ(p.form.lbl_cue.caption(), cueOf(c.expected));
        EXPECT_FALSE(p.form.ShuffleCount);
    }
}

TEST(ShuffleClick, StopsEverythingAsksForTheTrackCountAndStartsTheTimer)
{
    ModePlayer p{sameLengths(6, "0:30"), {0.1, 0.3, 0.5, 0.7, 0.9, 0.0}};
    Form1& form = p.form;
    p.toolkit.click(form.Command1);
    p.sent.clear();

    p.toolkit.click(form.cmd_shuf);
    ASSERT_EQ(p.sent.size(), 6u);
    EXPECT_EQ(ModePlayer::texts(p.sent),
              (Commands{"stop cdaudio", "status cdaudio current track", "seek cdaudio to 1", "status cdaudio length",
                        "status cdaudio number of tracks", "status cdaudio number of tracks"}));
    EXPECT_TRUE(p.sent.back().replyWanted);

    EXPECT_TRUE(form.ShuffleFlag);
    EXPECT_FALSE(form.RandomFlag);
    EXPECT_EQ(form.ShufflePos, 0);
    EXPECT_TRUE(form.ShuffleTimer.enabled());
    EXPECT_TRUE(form.lbl_shuf.visible());
    EXPECT_FALSE(form.lbl_rand.visible());
    EXPECT_TRUE(form.lbl_cue.visible());
    EXPECT_EQ(form.lbl_cue.caption(), "C u e:  1 2 4 5 6 3");
    EXPECT_TRUE(form.lblds.visible());
    EXPECT_EQ(form.lblds.caption(), "Disk Status: Shuffling Tracks");
    const std::vector<std::pair<CommandButton*, bool>> enabled{
        {&form.Command1, false}, {&form.Command4, false}, {&form.Command3, false},  {&form.Command2, false},
        {&form.Command8, true},  {&form.Command9, true},  {&form.Command10, true},  {&form.Command11, false},
        {&form.cmd_rand, false}, {&form.cmd_prog, false}, {&form.cmd_shuf, true}};
    for (const auto& [button, on] : enabled) EXPECT_EQ(button->enabled(), on) << button->name();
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
        ModePlayer p{c.lengths, c.values};
        const int n = static_cast<int>(c.lengths.size());
        p.toolkit.click(p.form.cmd_shuf);
        ASSERT_EQ(order(p.form, n), c.order);
        EXPECT_EQ(p.form.lbl_cue.caption(), cueOf(c.order));
        const Milliseconds clicked = p.now();
        p.sent.clear();

        std::vector<int> heard;
        std::size_t sampled = 0;
        ASSERT_TRUE(p.advanceUntil(
            [&] {
                const auto plays = ModePlayer::plays(p.sent);
                if (sampled < plays.size() && p.now() >= plays[sampled].at + Milliseconds(4000)) {
                    heard.push_back(p.driveTrack());
                    EXPECT_EQ(p.redCells(), std::vector<int>{c.order[sampled] - 1});
                    ++sampled;
                }
                return !p.form.ShuffleFlag;
            },
            Milliseconds(200000)));

        const auto plays = ModePlayer::plays(p.sent);
        Commands expected;
        for (int track : c.order) expected.push_back(playOf(track, n));
        EXPECT_EQ(ModePlayer::texts(plays), expected);
        EXPECT_EQ(heard, c.order);
        for (const Sent& play : plays) EXPECT_FALSE(play.replyWanted);

        Milliseconds previousEnd = clicked;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            EXPECT_GE(plays[i].at, previousEnd);
            EXPECT_LE(plays[i].at, previousEnd + Milliseconds(2600));
            const int seconds = std::stoi(std::string(c.lengths[static_cast<std::size_t>(c.order[i] - 1)].substr(2)));
            previousEnd = plays[i].at + Milliseconds(seconds * 1000);
        }
        EXPECT_LE(p.now(), previousEnd + Milliseconds(2800));
        expectOff(p);
    }
}

TEST(ShufflePlay, ASecondClickDrawsANewOrder)
{
    ModePlayer p{sameLengths(4, "0:20"), {0.5, 0.0, 0.9, 0.3, 0.0, 0.3, 0.5, 0.9}};
    p.toolkit.click(p.form.cmd_shuf);
    ASSERT_EQ(order(p.form, 4), (std::vector<int>{3, 1, 4, 2}));
    p.toolkit.advance(Milliseconds(2500));
    ASSERT_EQ(p.form.ShufflePos, 1);
    ASSERT_EQ(p.player.drive.mode(), "playing");

    p.toolkit.click(p.form.cmd_shuf);
    EXPECT_EQ(order(p.form, 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(p.form.lbl_cue.caption(), "C u e:  1 2 3 4");
    EXPECT_EQ(p.form.ShufflePos, 0);
    EXPECT_EQ(p.player.drive.mode(), "stopped");
    p.sent.clear();
    p.toolkit.advance(Milliseconds(2500));
    EXPECT_EQ(ModePlayer::texts(ModePlayer::plays(p.sent)), Commands{"play cdaudio from 1 to 2:00:00:00"});
}

TEST(ShufflePlay, PauseAfterASearchEndsShuffleButKeepsTheCueLine)
{
    ModePlayer p{sameLengths(5, "0:40"), {0.3, 0.9, 0.5, 0.1, 0.7}};
    Form1& form = p.form;
    p.toolkit.click(form.cmd_shuf);
    const std::string cue = form.lbl_cue.caption();
    p.toolkit.advance(Milliseconds(2500));
    holdSearch(p, form.Command8, Milliseconds(1000));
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

    p.sent.clear();
    p.toolkit.advance(Milliseconds(30000));
    EXPECT_TRUE(ModePlayer::plays(p.sent).empty());
}

// The order has 30 positions: on a longer disc tracks 1 to 30 are shuffled
// and played, each to the start of the next, and the mode ends after 30.
TEST(ShuffleLimits, ADiscOfMoreThanThirtyTracksShufflesTheFirstThirty)
{
    ModePlayer p{sameLengths(35, "0:03"), {0.1, 0.7, 0.35, 0.95, 0.5, 0.2, 0.8, 0.05, 0.6, 0.4}};
    p.toolkit.click(p.form.cmd_shuf);

    std::vector<int> drawn = order(p.form, 30);
    EXPECT_EQ(p.form.lbl_cue.caption(), cueOf(drawn));
    std::vector<int> sorted = drawn;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> oneToThirty(30);
    std::iota(oneToThirty.begin(), oneToThirty.end(), 1);
    EXPECT_EQ(sorted, oneToThirty);

    p.sent.clear();
    ASSERT_TRUE(p.advanceUntil([&] { return !p.form.ShuffleFlag; }, Milliseconds(400000)));
    Commands expected;
    for (int track : drawn) expected.push_back(playOf(track, 35));
    EXPECT_EQ(ModePlayer::texts(ModePlayer::plays(p.sent)), expected);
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
        ModePlayer p{sameLengths(12, "0:30")};
        c.script(p.player.scripted);
        p.toolkit.click(p.form.cmd_shuf);
        EXPECT_EQ(p.form.lbl_cue.caption(), "C u e: ");
        for (int position = 1; position <= 30; ++position) EXPECT_EQ(p.form.ShuffleList[position], 100);
        EXPECT_TRUE(p.form.ShuffleFlag);

        p.sent.clear();
        p.toolkit.advance(Milliseconds(2500));
        EXPECT_TRUE(ModePlayer::plays(p.sent).empty());
        EXPECT_FALSE(p.form.ShuffleFlag);
        EXPECT_FALSE(p.form.ShuffleTimer.enabled());
        EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Stopped");
    }
}

} // namespace
} // namespace spindl
