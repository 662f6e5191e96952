#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

TEST(RandomClick, RunsTheStopActionThenPlaysOnePickWithoutReply)
{
    TestPlayer p{sameLengths(12, "0:30"), {0.5}, Refresh::stopped};
    Form1& form = p.form;
    p.toolkit.click(form.Command1);
    form.Timer1.setEnabled(false); // random starts it again
    p.clearLog();

    p.toolkit.click(form.cmd_rand);
    const Commands pick{"status cdaudio number of tracks", "play cdaudio from 7 to 8:00:00:00"};
    ASSERT_EQ(p.commands(), stopAction(1) + pick);
    EXPECT_TRUE(p.log()[5].replyWanted);
    EXPECT_FALSE(p.log()[6].replyWanted);

    EXPECT_TRUE(form.RandomFlag);
    EXPECT_EQ(states(form), with(afterStartUp(), {{"Command1", "off"},
                                                  {"Command4", "off"},
                                                  {"Command8", "on"},
                                                  {"Command9", "on"},
                                                  {"Command11", "off"},
                                                  {"cmd_shuf", "off"},
                                                  {"cmd_prog", "off"},
                                                  {"Timer2", "on"},
                                                  {"lblds", "shown: Disk Status: Playing"},
                                                  {"lbl_rand", "shown: RANDOM"}}));
    EXPECT_EQ(redCells(form), std::vector<int>{6});
    EXPECT_EQ(p.drive.mode(), "playing");
    EXPECT_EQ(p.currentTrack(), 7);
}

struct PickCase {
    int tracks;
    double r;
    std::string play;
    int cell;
};

// n = 1 + whole part of N * r; the disc's last track plays to the end of
// the disc, every other one to the start of the next.
TEST(RandomClick, ThePickAndItsPlayCommand)
{
    const std::vector<PickCase> cases{
        {12, 0.0, "play cdaudio from 1 to 2:00:00:00", 0},
        {12, 0.5, "play cdaudio from 7 to 8:00:00:00", 6},
        {12, 0.9999, "play cdaudio from 12", 11},
        {1, 0.0, "play cdaudio from 1", 0},
        {1, 0.9999, "play cdaudio from 1", 0},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.play);
        TestPlayer p{sameLengths(c.tracks, "0:30"), {c.r}, Refresh::stopped};
        p.toolkit.click(p.form.cmd_rand);
        ASSERT_FALSE(p.log().empty());
        EXPECT_EQ(p.log().back().command, c.play);
        EXPECT_EQ(redCells(p.form), std::vector<int>{c.cell});
    }
}

// Each time the drive reports stopped a new pick follows through the whole
// stop action; the same track may come twice in a row, and the disc's last
// track plays to the end of the disc.
TEST(RandomPlay, EveryStoppedTickPicksAgainThroughTheStopAction)
{
    TestPlayer p{{"0:10", "0:08", "0:12", "0:09"}, {0.25, 0.25, 0.9, 0.0}, Refresh::stopped};
    p.toolkit.click(p.form.cmd_rand);
    ASSERT_TRUE(p.advanceUntil([&] { return playsOf(p.log()).size() >= 5; }, Milliseconds(120000)));

    const auto plays = playsOf(p.log());
    EXPECT_EQ(commandsOf(plays),
              (Commands{"play cdaudio from 2 to 3:00:00:00", "play cdaudio from 2 to 3:00:00:00", "play cdaudio from 4",
                        "play cdaudio from 1 to 2:00:00:00", "play cdaudio from 2 to 3:00:00:00"}));

    // Between two picks: the tick's mode query, the stop action, the count.
    const CallLog& log = p.log();
    const auto secondPick = std::find_if(log.begin(), log.end(), [&](const LoggedCall& call) {
        return call.at == plays[1].at && call.command == plays[1].command;
    });
    ASSERT_NE(secondPick, log.end());
    ASSERT_GE(secondPick - log.begin(), 7);
    EXPECT_EQ(commandsOf(CallLog(secondPick - 7, secondPick)),
              Commands{"status cdaudio mode"} + stopAction(3) + Commands{"status cdaudio number of tracks"});

    // Track 2 is 8 s long: the second pick waits for its end, within a tick.
    EXPECT_GE(plays[1].at - plays[0].at, Milliseconds(8000));
    EXPECT_LE(plays[1].at - plays[0].at, Milliseconds(10100));
    EXPECT_TRUE(p.form.RandomFlag);
}

TEST(RandomPlay, TheModeNeverEndsByItselfOnlyTheStopActionEndsIt)
{
    TestPlayer p{{"0:05", "0:06", "0:04"}, {0.1, 0.7, 0.4, 0.9, 0.2}, Refresh::stopped};
    p.toolkit.click(p.form.cmd_rand);
    p.toolkit.advance(Milliseconds(180000));
    EXPECT_TRUE(p.form.RandomFlag);
    EXPECT_TRUE(p.form.Timer2.enabled());
    EXPECT_GE(playsOf(p.log()).size(), 20u);

    p.toolkit.click(p.form.Command5);
    EXPECT_FALSE(p.form.RandomFlag);
    EXPECT_FALSE(p.form.Timer2.enabled());
    EXPECT_FALSE(p.form.lbl_rand.visible());
    p.clearLog();
    p.toolkit.advance(Milliseconds(30000));
    EXPECT_TRUE(playsOf(p.log()).empty());
}

// While the position query fails, every refresh tick shows an error box. No
// tick of the mode timer falls due while one of those boxes is open, so it
// keeps its phase and the picks go on at each track's end.
TEST(RandomPlay, ErrorBoxesOfTheRefreshDoNotHoldUpThePicks)
{
    TestPlayer p{sameLengths(4, "0:03"), {0.5}};
    p.toolkit.click(p.form.cmd_rand);
    p.scripted.fail("status cdaudio position");
    const std::size_t boxesBefore = errorBoxes(p.toolkit);
    p.toolkit.advance(Milliseconds(20000));

    EXPECT_GE(errorBoxes(p.toolkit) - boxesBefore, 19u) << "one box a refresh tick";
    const CallLog plays = playsOf(p.log());
    ASSERT_GE(plays.size(), 4u);
    // Each pick within one mode-timer interval of the end of the track before.
    const Milliseconds lastEnds = expectBackToBack(plays, std::vector<Milliseconds>(plays.size(), Milliseconds(3000)),
                                                   plays.front().at, Milliseconds(2100));
    EXPECT_LE(p.now(), lastEnds + Milliseconds(2100));
}

TEST(RandomPlay, PauseAfterASearchEndsTheModeAndLeavesTheOtherModeButtonsDisabled)
{
    TestPlayer p{sameLengths(6, "0:40"), {0.4}, Refresh::stopped};
    Form1& form = p.form;
    p.toolkit.click(form.cmd_rand);
    p.hold(form.Command8, Milliseconds(1000));
    ASSERT_TRUE(form.Command2.enabled());

    p.toolkit.click(form.Command2);
    EXPECT_FALSE(form.RandomFlag);
    EXPECT_FALSE(form.Timer2.enabled());
    EXPECT_FALSE(form.lbl_rand.visible());
    EXPECT_FALSE(form.cmd_shuf.enabled());
    EXPECT_FALSE(form.cmd_prog.enabled());
    p.clearLog();
    p.toolkit.advance(Milliseconds(60000));
    EXPECT_TRUE(playsOf(p.log()).empty());
}

} // namespace
} // namespace spindl
