#include "tests/modes/ModeTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace modes_test;

// Twelve tracks of different lengths, in seconds and as the disc is made.
const std::vector<int> trackSeconds{40, 35, 30, 45, 20, 33, 28, 41, 37, 26, 39, 25};
const std::vector<std::string_view> twelveTracks{"0:40", "0:35", "0:30", "0:45", "0:20", "0:33",
                                                 "0:28", "0:41", "0:37", "0:26", "0:39", "0:25"};

constexpr std::string_view programBoxText =
    "Select tracks by clicking the TrackBar.\r\rClick the End Program button to play.";

struct ProgramMode : ::testing::Test {
    ModePlayer p{twelveTracks};
    Form1& form = p.form;
    HeadlessToolkit& toolkit = p.toolkit;

    void openSelection() { toolkit.click(form.cmd_prog); }
    void pick(std::initializer_list<int> tracks)
    {
        for (int track : tracks) toolkit.click(form.lbl1[track - 1]);
    }
    void endSelection() { toolkit.click(form.cmd_prog); }
    bool idle() const { return !form.ProgramFlag && !form.Timer3.enabled() && form.cmd_prog.caption() == "Program"; }
    bool runToIdle(Milliseconds limit) { return p.advanceUntil([this] { return idle(); }, limit); }

    void expectIdle()
    {
        EXPECT_FALSE(form.ProgramFlag);
        EXPECT_EQ(form.ProgramPos, 0);
        EXPECT_FALSE(form.Timer3.enabled());
        EXPECT_EQ(form.cmd_prog.caption(), "Program");
        EXPECT_FALSE(form.lbl_prog.visible());
        EXPECT_FALSE(form.lbl_cue.visible());
        EXPECT_TRUE(form.cmd_rand.enabled());
        EXPECT_TRUE(form.cmd_shuf.enabled());
        EXPECT_TRUE(form.Command1.enabled());
        EXPECT_EQ(form.lblds.caption(), "Disk Status: Stopped");
        EXPECT_EQ(p.player.drive.mode(), "stopped");
    }
};

TEST_F(ProgramMode, OpeningASelectionPreparesTheWindowAndSetsTheFlagOnlyAfterTheBox)
{
    bool flagWhileBoxOpen = true;
    std::string captionWhileBoxOpen;
    toolkit.onMessageBox = [&](const HeadlessToolkit::MessageBoxShown&) {
        flagWhileBoxOpen = form.ProgramFlag;
        captionWhileBoxOpen = form.cmd_prog.caption();
    };
    toolkit.click(form.Command1);  // playing, so the stop action has work to do
    p.take();
    const std::size_t boxesBefore = toolkit.messageBoxes().size();

    openSelection();

    ASSERT_EQ(toolkit.messageBoxes().size(), boxesBefore + 1);
    EXPECT_EQ(toolkit.messageBoxes().back().title, "Program Tracks");
    EXPECT_EQ(toolkit.messageBoxes().back().text, programBoxText);
    EXPECT_FALSE(flagWhileBoxOpen);
    EXPECT_EQ(captionWhileBoxOpen, "End Program");
    EXPECT_TRUE(form.ProgramFlag);

    // The stop action is the only thing sent.
    EXPECT_EQ(p.take(), (Commands{"stop cdaudio", "status cdaudio current track", "seek cdaudio to 1",
                                  "status cdaudio length", "status cdaudio number of tracks"}));
    EXPECT_EQ(p.player.drive.mode(), "stopped");

    EXPECT_EQ(form.lbl_cue.caption(), "C u e: ");
    EXPECT_TRUE(form.lbl_cue.visible());
    EXPECT_TRUE(form.lbl_prog.visible());
    const std::vector<std::pair<CommandButton*, bool>> enabled{
        {&form.Command11, false}, {&form.Command7, true},  {&form.Command1, false},   {&form.Command8, true},
        {&form.Command9, true},   {&form.Command6, true},  {&form.Command3, false},   {&form.Command4, false},
        {&form.cmd_rand, false},  {&form.cmd_shuf, false}, {&form.Command2, false},   {&form.cmd_prog, true}};
    for (const auto& [button, on] : enabled) EXPECT_EQ(button->enabled(), on) << button->name();
    for (int position = 1; position <= 30; ++position) EXPECT_EQ(form.ProgramList[position], 100) << position;
    EXPECT_FALSE(form.Timer3.enabled());
}

TEST_F(ProgramMode, PicksGrowTheCueLineAndSendNothing)
{
    openSelection();
    p.take();
    pick({3, 12, 5});

    EXPECT_EQ(form.lbl_cue.caption(), "C u e:  3 12 5");
    EXPECT_EQ(form.ProgramPos, 3);
    EXPECT_EQ(form.ProgramList[1], 3);
    EXPECT_EQ(form.ProgramList[2], 12);
    EXPECT_EQ(form.ProgramList[3], 5);
    EXPECT_EQ(form.ProgramList[4], 100);
    EXPECT_TRUE(p.take().empty());
    EXPECT_TRUE(p.redCells().empty());

    endSelection();
    EXPECT_EQ(form.cmd_prog.caption(), "Program");
    EXPECT_EQ(form.ProgramPos, 0);
    EXPECT_TRUE(form.Timer3.enabled());
    EXPECT_TRUE(form.lbl_cue.visible());
    EXPECT_TRUE(p.take().empty());
}

struct ListCase {
    std::vector<int> picks;
    Commands plays;
};

// Plays the picks one after the other, each track from its start to the
// start of the next (the disc's last one to the end of the disc), then the
// window goes back to idle through the stop action.
TEST_F(ProgramMode, PlaysExactlyThePickedTracksInOrderThenStops)
{
    const std::vector<ListCase> cases{
        {{3, 12, 5},
         {"play cdaudio from 3 to 4:00:00:00", "play cdaudio from 12", "play cdaudio from 5 to 6:00:00:00"}},
        {{4, 4}, {"play cdaudio from 4 to 5:00:00:00", "play cdaudio from 4 to 5:00:00:00"}},
        {{12, 1}, {"play cdaudio from 12", "play cdaudio from 1 to 2:00:00:00"}},
        {{}, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.picks));
        openSelection();
        for (int track : c.picks) toolkit.click(form.lbl1[track - 1]);
        endSelection();
        const Milliseconds ended = p.now();
        p.sent.clear();

        // While each track plays, the drive is on it and only its cell is red.
        std::vector<int> tracksHeard;
        std::size_t sampled = 0;
        ASSERT_TRUE(p.advanceUntil(
            [&] {
                const auto plays = ModePlayer::plays(p.sent);
                if (sampled < plays.size() && p.now() >= plays[sampled].at + Milliseconds(5000)) {
                    tracksHeard.push_back(p.driveTrack());
                    EXPECT_EQ(p.player.drive.mode(), "playing");
                    EXPECT_EQ(p.redCells(), std::vector<int>{c.picks[sampled] - 1});
                    EXPECT_EQ(form.lblds.caption(), "Disk Status: Playing");
                    ++sampled;
                }
                return idle();
            },
            Milliseconds(400000)));

        const auto plays = ModePlayer::plays(p.sent);
        EXPECT_EQ(ModePlayer::texts(plays), c.plays);
        EXPECT_EQ(tracksHeard, c.picks);
        for (const Sent& play : plays) EXPECT_FALSE(play.replyWanted) << play.command;

        // Each play follows the previous track's end within one tick.
        Milliseconds previousEnd = ended;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            EXPECT_GE(plays[i].at, previousEnd);
            EXPECT_LE(plays[i].at, previousEnd + Milliseconds(2100));
            previousEnd = plays[i].at + Milliseconds(trackSeconds[static_cast<std::size_t>(c.picks[i] - 1)] * 1000);
        }
        // The list is used up at the first stopped tick after the last track.
        EXPECT_LE(p.now(), previousEnd + Milliseconds(2250));
        expectIdle();
    }
}

TEST_F(ProgramMode, ATickSendsTheModeQueryTheTrackCountAndThePlayWithoutReply)
{
    openSelection();
    pick({7});
    endSelection();
    p.sent.clear();
    toolkit.advance(Milliseconds(2000));

    ASSERT_EQ(p.sent.size(), 3u);
    EXPECT_EQ(p.sent[0].command, "status cdaudio mode");
    EXPECT_TRUE(p.sent[0].replyWanted);
    EXPECT_EQ(p.sent[1].command, "status cdaudio number of tracks");
    EXPECT_TRUE(p.sent[1].replyWanted);
    EXPECT_EQ(p.sent[2].command, "play cdaudio from 7 to 8:00:00:00");
    EXPECT_FALSE(p.sent[2].replyWanted);

    // While the track plays the ticks only ask.
    p.sent.clear();
    toolkit.advance(Milliseconds(10000));
    EXPECT_EQ(p.take(), Commands(5, "status cdaudio mode"));
}

TEST_F(ProgramMode, EndingASelectionWithoutAPickReturnsToIdleAtTheFirstTick)
{
    openSelection();
    endSelection();
    p.take();

    toolkit.advance(Milliseconds(1999));
    EXPECT_TRUE(form.ProgramFlag);
    toolkit.advance(Milliseconds(1));
    EXPECT_EQ(p.take(), (Commands{"status cdaudio mode", "stop cdaudio", "status cdaudio current track",
                                  "seek cdaudio to 1", "status cdaudio length", "status cdaudio number of tracks"}));
    expectIdle();
}

TEST_F(ProgramMode, CellClicksAreIgnoredWhileTheListPlays)
{
    openSelection();
    pick({2, 3});
    endSelection();
    toolkit.advance(Milliseconds(2000));
    p.take();

    toolkit.click(form.lbl1[6]);
    EXPECT_TRUE(p.take().empty());
    EXPECT_EQ(form.lbl_cue.caption(), "C u e:  2 3");
    EXPECT_EQ(form.ProgramList[3], 100);
    EXPECT_EQ(p.redCells(), std::vector<int>{1});
    EXPECT_EQ(p.driveTrack(), 2);
}

TEST_F(ProgramMode, PreviousDuringASelectionMakesTheNextPickReplaceTheEntryBefore)
{
    openSelection();
    pick({3, 12});
    toolkit.click(form.Command7);
    EXPECT_EQ(form.ProgramPos, 1);
    pick({5});

    EXPECT_EQ(form.lbl_cue.caption(), "C u e:  3 12 5");
    EXPECT_EQ(form.ProgramList[1], 3);
    EXPECT_EQ(form.ProgramList[2], 5);
    EXPECT_EQ(form.ProgramList[3], 100);

    endSelection();
    p.sent.clear();
    ASSERT_TRUE(runToIdle(Milliseconds(200000)));
    EXPECT_EQ(ModePlayer::texts(ModePlayer::plays(p.sent)),
              (Commands{"play cdaudio from 3 to 4:00:00:00", "play cdaudio from 5 to 6:00:00:00"}));
}

TEST_F(ProgramMode, ANewSelectionOpenedWhileAListPlaysIsNotEndedByTheOldList)
{
    openSelection();
    pick({3, 5});
    endSelection();
    toolkit.advance(Milliseconds(2000));
    ASSERT_EQ(p.player.drive.mode(), "playing");

    openSelection();
    EXPECT_FALSE(form.Timer3.enabled());
    for (int position = 1; position <= 30; ++position) EXPECT_EQ(form.ProgramList[position], 100) << position;
    p.sent.clear();

    toolkit.advance(Milliseconds(60000));
    EXPECT_TRUE(p.sent.empty());
    EXPECT_TRUE(form.ProgramFlag);
    EXPECT_EQ(form.cmd_prog.caption(), "End Program");
    EXPECT_EQ(form.lbl_cue.caption(), "C u e: ");

    pick({9});
    endSelection();
    ASSERT_TRUE(runToIdle(Milliseconds(100000)));
    EXPECT_EQ(ModePlayer::texts(ModePlayer::plays(p.sent)), Commands{"play cdaudio from 9 to 10:00:00:00"});
}

TEST_F(ProgramMode, PauseAfterASearchKeepsTheModeAndTheTimerWaits)
{
    openSelection();
    pick({2, 6});
    endSelection();
    toolkit.advance(Milliseconds(2000));
    holdSearch(p, form.Command8, Milliseconds(1000));
    ASSERT_TRUE(form.Command2.enabled());
    toolkit.click(form.Command2);

    EXPECT_TRUE(form.ProgramFlag);
    EXPECT_TRUE(form.Timer3.enabled());
    EXPECT_TRUE(form.lbl_prog.visible());
    EXPECT_TRUE(form.lbl_cue.visible());
    p.sent.clear();
    toolkit.advance(Milliseconds(60000));
    EXPECT_TRUE(ModePlayer::plays(p.sent).empty());
    EXPECT_EQ(p.player.drive.mode(), "paused");
}

// The list has 30 positions: a 31st pick changes nothing, and a full list
// ends after its 30th entry.
TEST(ProgramModeFullList, TheThirtyFirstPickIsIgnoredAndAFullListEndsAfterItsLastEntry)
{
    ModePlayer p{sameLengths(12, "0:04")};
    Form1& form = p.form;
    p.toolkit.click(form.cmd_prog);

    std::string cue = "C u e: ";
    for (int pickNumber = 0; pickNumber < 30; ++pickNumber) {
        const int track = pickNumber % 12 + 1;
        p.toolkit.click(form.lbl1[track - 1]);
        cue += " " + std::to_string(track);
    }
    ASSERT_EQ(form.lbl_cue.caption(), cue);
    const PlayerState::TrackList full = form.ProgramList;

    p.toolkit.click(form.lbl1[10]);
    EXPECT_EQ(form.lbl_cue.caption(), cue);
    EXPECT_EQ(form.ProgramList, full);
    EXPECT_EQ(form.ProgramPos, 30);

    p.toolkit.click(form.cmd_prog);
    p.sent.clear();
    ASSERT_TRUE(p.advanceUntil([&] { return !form.ProgramFlag; }, Milliseconds(400000)));

    Commands expected;
    for (int pickNumber = 0; pickNumber < 30; ++pickNumber) {
        const int track = pickNumber % 12 + 1;
        expected.push_back(track == 12 ? "play cdaudio from 12"
                                       : "play cdaudio from " + std::to_string(track) + " to " +
                                             std::to_string(track + 1) + ":00:00:00");
    }
    EXPECT_EQ(ModePlayer::texts(ModePlayer::plays(p.sent)), expected);
    EXPECT_FALSE(form.Timer3.enabled());
    EXPECT_EQ(form.ProgramPos, 0);
}

} // namespace
} // namespace spindl
