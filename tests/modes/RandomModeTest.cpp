#include "tests/modes/ModeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace modes_test;

const Commands stopAction{"stop cdaudio", "status cdaudio current track", "seek cdaudio to 1", "status cdaudio length",
                          "status cdaudio number of tracks"};

TEST(RandomClick, RunsTheStopActionThenPlaysOnePickWithoutReply)
{
    ModePlayer p{sameLengths(12, "0:30"), {0.5}};
    Form1& form = p.form;
    p.toolkit.click(form.Command1);
    form.Timer1.setEnabled(false);
    p.sent.clear();

    p.toolkit.click(form.cmd_rand);
    Commands expected = stopAction;
    expected.push_back("status cdaudio number of tracks");
    expected.push_back("play cdaudio from 7 to 8:00:00:00");
    ASSERT_EQ(ModePlayer::texts(p.sent), expected);
    EXPECT_TRUE(p.sent[5].replyWanted);
    EXPECT_FALSE(p.sent[6].replyWanted);

    EXPECT_TRUE(form.RandomFlag);
    EXPECT_TRUE(form.Timer2.enabled());
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_TRUE(form.lbl_rand.visible());
    EXPECT_FALSE(form.lbl_shuf.visible());
    EXPECT_FALSE(form.lbl_prog.visible());
    EXPECT_EQ(form.lblds.caption(), "Disk Status: Playing");
    EXPECT_EQ(p.redCells(), std::vector<int>{6});
    const std::vector<std::pair<CommandButton*, bool>> enabled{
        {&form.Command1, false}, {&form.Command4, false}, {&form.Command3, false},  {&form.Command2, false},
        {&form.Command8, true},  {&form.Command9, true},  {&form.Command10, true},  {&form.Command11, false},
        {&form.cmd_shuf, false}, {&form.cmd_prog, false}, {&form.cmd_rand, true}};
    for (const auto& [button, on] : enabled) EXPECT_EQ(button->enabled(), on) << button->name();
    EXPECT_EQ(p.player.drive.mode(), "playing");
    EXPECT_EQ(p.driveTrack(), 7);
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
        ModePlayer p{sameLengths(c.tracks, "0:30"), {c.r}};
        p.toolkit.click(p.form.cmd_rand);
        EXPECT_EQ(p.sent.back().command, c.play);
        EXPECT_EQ(p.redCells(), std::vector<int>{c.cell});
    }
}

// Each time the drive reports stopped a new pick follows through the whole
// stop action; the same track may come twice in a row, and the disc's last
// track plays to the end of the disc.
TEST(RandomPlay, EveryStoppedTickPicksAgainThroughTheStopAction)
{
    ModePlayer p{{"0:10", "0:08", "0:12", "0:09"}, {0.25, 0.25, 0.9, 0.0}};
    p.toolkit.click(p.form.cmd_rand);
    ASSERT_TRUE(p.advanceUntil([&] { return ModePlayer::plays(p.sent).size() >= 5; }, Milliseconds(120000)));

    const auto plays = ModePlayer::plays(p.sent);
    EXPECT_EQ(ModePlayer::texts(plays),
              (Commands{"play cdaudio from 2 to 3:00:00:00", "play cdaudio from 2 to 3:00:00:00",
                        "play cdaudio from 4", "play cdaudio from 1 to 2:00:00:00",
                        "play cdaudio from 2 to 3:00:00:00"}));

    // Between two picks: the tick's mode query, the stop action, the count.
    const auto secondPick = std::find_if(p.sent.begin(), p.sent.end(),
                                         [&](const Sent& s) { return s.at == plays[1].at && s.command == plays[1].command; });
    ASSERT_NE(secondPick, p.sent.end());
    Commands before;
    for (auto it = secondPick - 7; it != secondPick; ++it) before.push_back(it->command);
    EXPECT_EQ(before, (Commands{"status cdaudio mode", "stop cdaudio", "status cdaudio current track",
                                "seek cdaudio to 3", "status cdaudio length", "status cdaudio number of tracks",
                                "status cdaudio number of tracks"}));

    // Track 2 is 8 s long: the second pick waits for its end, within a tick.
    EXPECT_GE(plays[1].at - plays[0].at, Milliseconds(8000));
    EXPECT_LE(plays[1].at - plays[0].at, Milliseconds(10100));
    EXPECT_TRUE(p.form.RandomFlag);
}

TEST(RandomPlay, TheModeNeverEndsByItselfOnlyTheStopActionEndsIt)
{
    ModePlayer p{{"0:05", "0:06", "0:04"}, {0.1, 0.7, 0.4, 0.9, 0.2}};
    p.toolkit.click(p.form.cmd_rand);
    p.toolkit.advance(Milliseconds(180000));
    EXPECT_TRUE(p.form.RandomFlag);
    EXPECT_TRUE(p.form.Timer2.enabled());
    EXPECT_GE(ModePlayer::plays(p.sent).size(), 20u);

    p.toolkit.click(p.form.Command5);
    EXPECT_FALSE(p.form.RandomFlag);
    EXPECT_FALSE(p.form.Timer2.enabled());
    EXPECT_FALSE(p.form.lbl_rand.visible());
    p.sent.clear();
    p.toolkit.advance(Milliseconds(30000));
    EXPECT_TRUE(ModePlayer::plays(p.sent).empty());
}

// While the position query fails, every refresh tick shows an error box. No
// tick of the mode timer falls due while one of those boxes is open, so it
// keeps its phase and the picks go on at each track's end.
TEST(RandomPlay, ErrorBoxesOfTheRefreshDoNotHoldUpThePicks)
{
    ModePlayer p{sameLengths(4, "0:03"), {0.5}};
    p.toolkit.click(p.form.cmd_rand);
    p.player.scripted.fail("status cdaudio position");
    const auto boxesBefore = p.toolkit.messageBoxes().size();
    p.toolkit.advance(Milliseconds(20000));

    EXPECT_GE(p.toolkit.messageBoxes().size() - boxesBefore, 19u) << "one box a refresh tick";
    const auto plays = ModePlayer::plays(p.sent);
    ASSERT_GE(plays.size(), 4u);
    // A 3 s track, then at most one mode-timer interval until the next pick.
    for (std::size_t i = 1; i < plays.size(); ++i) EXPECT_LE(plays[i].at - plays[i - 1].at, Milliseconds(5100));
    EXPECT_LE(p.now() - plays.back().at, Milliseconds(5100));
}

TEST(RandomPlay, PauseAfterASearchEndsTheModeAndLeavesTheOtherModeButtonsDisabled)
{
    ModePlayer p{sameLengths(6, "0:40"), {0.4}};
    Form1& form = p.form;
    p.toolkit.click(form.cmd_rand);
    holdSearch(p, form.Command8, Milliseconds(1000));
    ASSERT_TRUE(form.Command2.enabled());

    p.toolkit.click(form.Command2);
    EXPECT_FALSE(form.RandomFlag);
    EXPECT_FALSE(form.Timer2.enabled());
    EXPECT_FALSE(form.lbl_rand.visible());
    EXPECT_FALSE(form.cmd_shuf.enabled());
    EXPECT_FALSE(form.cmd_prog.enabled());
    p.sent.clear();
    p.toolkit.advance(Milliseconds(60000));
    EXPECT_TRUE(ModePlayer::plays(p.sent).empty());
}

} // namespace
} // namespace spindl
