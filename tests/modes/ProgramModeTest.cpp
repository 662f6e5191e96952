/*
 * Drives the form through its program mode with simulated clicks and time, and checks the commands
 * that reach the drive. A click on cmd_prog opens a selection, clicks on track cells fill
 * ProgramList, and a second click on cmd_prog starts Timer3, whose ticks play the list until the
 * stop action returns the window to idle. The tests clear the log just before the stretch they
 * measure, because set-up clicks send commands too. The fixture keeps the status refresh off so
 * that its queries don't mix with those of the mode.
 */
#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

// Twelve tracks of different lengths.
const std::vector<std::string_view> twelveTracks{"0:40", "0:35", "0:30", "0:45", "0:20", "0:33",
                                                 "0:28", "0:41", "0:37", "0:26", "0:39", "0:25"};

constexpr std::string_view programBoxText =
    "Select tracks by clicking the TrackBar.\r\rClick the End Program button to play.";

// An unused position holds 100, so the first 100 after the picks shows where the list ends.
const std::vector<int> emptyList(30, 100);

struct ProgramMode : ::testing::Test {
    // p must stay the first member: form and toolkit are references into it and are bound in
    // declaration order.
    TestPlayer p{twelveTracks, {0.5}, Refresh::stopped};
    Form1& form = p.form;
    HeadlessToolkit& toolkit = p.toolkit;

    void openSelection() { toolkit.click(form.cmd_prog); }
    // Takes track numbers, which count from 1, while the cells count from 0: track 3 is a click on
    // lbl1[2].
    void pick(const std::vector<int>& tracks)
    {
        for (int track : tracks) toolkit.click(form.lbl1[track - 1]);
    }
    // Ending a selection starts the refresh; it is stopped again, so the
    // log holds only what the mode sends.
    void endSelection()
    {
        toolkit.click(form.cmd_prog);
        form.Timer1.setEnabled(false);
    }
    // All three parts are needed. Once a selection ends the caption already reads "Program", yet
    // the flag and Timer3 stay on while the list plays. During a selection Timer3 is off, but the
    // flag is set.
    bool idle() const { return !form.ProgramFlag && !form.Timer3.enabled() && form.cmd_prog.caption() == "Program"; }
    bool runToIdle(Milliseconds limit)
    {
        return p.advanceUntil([this] { return idle(); }, limit);
    }

    // Back where the stop action leaves the window; the refresh stays off.
    void expectIdle()
    {
        EXPECT_EQ(states(form), with(afterStartUp(), {{"Timer1", "off"}}));
        EXPECT_FALSE(form.ProgramFlag);
        EXPECT_EQ(form.ProgramPos, 0);
        EXPECT_EQ(form.cmd_prog.caption(), "Program");
        EXPECT_EQ(p.drive.mode(), "stopped");
    }
};

TEST_F(ProgramMode, OpeningASelectionPreparesTheWindowAndSetsTheFlagOnlyAfterTheBox)
{
    // Starts as true so that the check below fails if the box never opens and the callback never
    // runs.
    bool flagWhileBoxOpen = true;
    std::string captionWhileBoxOpen;
    toolkit.onMessageBox = [&](const HeadlessToolkit::MessageBoxShown&) {
        flagWhileBoxOpen = form.ProgramFlag;
        captionWhileBoxOpen = form.cmd_prog.caption();
    };
    toolkit.click(form.Command1); // playing, so the stop action has work to do
    p.clearLog();
    const std::size_t boxesBefore = toolkit.messageBoxes().size();

    openSelection();

    ASSERT_EQ(toolkit.messageBoxes().size(), boxesBefore + 1);
    EXPECT_EQ(toolkit.messageBoxes().back().title, "Program Tracks");
    EXPECT_EQ(toolkit.messageBoxes().back().text, programBoxText);
    EXPECT_FALSE(flagWhileBoxOpen);
    EXPECT_EQ(captionWhileBoxOpen, "End Program");
    EXPECT_TRUE(form.ProgramFlag);

    // The stop action is the only thing sent.
    EXPECT_EQ(p.takeCommands(), stopAction(1));
    EXPECT_EQ(p.drive.mode(), "stopped");

    // Only differences from the start-up state are listed. Timer1 is not among them, although the
    // fixture stopped it, because the click on Command1 started the refresh again.
    EXPECT_EQ(states(form), with(afterStartUp(), {{"Command1", "off"},
                                                  {"Command4", "off"},
                                                  {"Command8", "on"},
                                                  {"Command9", "on"},
                                                  {"Command11", "off"},
                                                  {"cmd_rand", "off"},
                                                  {"cmd_shuf", "off"},
                                                  {"lbl_prog", "shown: PROGRAM"},
                                                  {"lbl_cue", "shown: C u e: "}}));
    EXPECT_EQ(entries(form.ProgramList, 30), emptyList);
}

TEST_F(ProgramMode, PicksGrowTheCueLineAndSendNothing)
{
    openSelection();
    p.clearLog();
    pick({3, 12, 5});

    // The empty line already ends in a space and each pick adds a space and its number, hence the
    // two spaces before the 3.
    EXPECT_EQ(form.lbl_cue.caption(), "C u e:  3 12 5");
    EXPECT_EQ(form.ProgramPos, 3);
    EXPECT_EQ(entries(form.ProgramList, 4), (std::vector<int>{3, 12, 5, 100}));
    EXPECT_TRUE(p.takeCommands().empty());
    EXPECT_TRUE(redCells(form).empty());

    endSelection();
    EXPECT_EQ(form.cmd_prog.caption(), "Program");
    // The position goes back to 0 so that playing begins at the first pick. Nothing is sent yet,
    // since the first play waits for a tick of Timer3.
    EXPECT_EQ(form.ProgramPos, 0);
    EXPECT_TRUE(form.Timer3.enabled());
    EXPECT_TRUE(form.lbl_cue.visible());
    EXPECT_TRUE(p.takeCommands().empty());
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
    // The cases cover a list that ends elsewhere than on track 12, the same track twice, the
    // disc's last track followed by its first, and no picks. They share one player, so each case
    // also starts from the idle state that the one before left behind.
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
        pick(c.picks);
        endSelection();
        const Milliseconds ended = p.now();
        p.clearLog();

        // While each track plays, the drive is on it and only its cell is red.
        std::vector<PlaySample> samples;
        ASSERT_TRUE(p.advanceUntil([this] { return idle(); }, Milliseconds(400000), Milliseconds(5000), samples));
        std::vector<PlaySample> expected;
        std::vector<Milliseconds> lengths;
        for (int track : c.picks) {
            expected.push_back(playing(track));
            lengths.push_back(trackLength(twelveTracks[static_cast<std::size_t>(track - 1)]));
        }
        EXPECT_EQ(samples, expected);

        const CallLog plays = playsOf(p.log());
        EXPECT_EQ(commandsOf(plays), c.plays);
        for (const LoggedCall& play : plays) EXPECT_FALSE(play.replyWanted) << play.command;
        // Each play follows the previous track's end within one tick, and the
        // list is used up at the first stopped tick after the last track.
        const Milliseconds lastEnd = expectBackToBack(plays, lengths, ended, Milliseconds(2100));
        // Ticks are 2000 ms apart, so the one that finds the list used up comes at most that long
        // after the last end; the rest is slack.
        EXPECT_LE(p.now(), lastEnd + Milliseconds(2250));
        expectIdle();
    }
}

TEST_F(ProgramMode, ATickSendsTheModeQueryTheTrackCountAndThePlayWithoutReply)
{
    openSelection();
    pick({7});
    endSelection();
    p.clearLog();
    // Exactly one tick falls due. Track 7 is not the last of the twelve, so its play command ends
    // at the start of track 8.
    toolkit.advance(Milliseconds(2000));

    const Commands tick{"status cdaudio mode", "status cdaudio number of tracks", "play cdaudio from 7 to 8:00:00:00"};
    EXPECT_EQ(p.commands(), tick);
    std::vector<bool> replyWanted;
    for (const LoggedCall& call : p.log()) replyWanted.push_back(call.replyWanted);
    EXPECT_EQ(replyWanted, (std::vector<bool>{true, true, false}));

    // While the track plays the ticks only ask.
    p.clearLog();
    // Five ticks of 2000 ms, all within the 28 s of track 7.
    toolkit.advance(Milliseconds(10000));
    EXPECT_EQ(p.takeCommands(), Commands(5, "status cdaudio mode"));
}

TEST_F(ProgramMode, EndingASelectionWithoutAPickReturnsToIdleAtTheFirstTick)
{
    openSelection();
    endSelection();
    p.clearLog();

    // One millisecond short of the tick, the mode must still be on; the next millisecond ends it.
    // No track count is asked, as there is nothing to play.
    toolkit.advance(Milliseconds(1999));
    EXPECT_TRUE(form.ProgramFlag);
    toolkit.advance(Milliseconds(1));
    EXPECT_EQ(p.takeCommands(), Commands{"status cdaudio mode"} + stopAction(1));
    expectIdle();
}

TEST_F(ProgramMode, CellClicksAreIgnoredWhileTheListPlays)
{
    openSelection();
    pick({2, 3});
    endSelection();
    toolkit.advance(Milliseconds(2000));
    p.clearLog();

    // Cell 6 is track 7, which is not in the list, so a pick taken by mistake would show in the
    // cue line and in the third entry.
    toolkit.click(form.lbl1[6]);
    EXPECT_TRUE(p.takeCommands().empty());
    EXPECT_EQ(form.lbl_cue.caption(), "C u e:  2 3");
    EXPECT_EQ(entries(form.ProgramList, 3), (std::vector<int>{2, 3, 100}));
    EXPECT_EQ(redCells(form), std::vector<int>{1});
    EXPECT_EQ(p.currentTrack(), 2);
}

TEST_F(ProgramMode, PreviousDuringASelectionMakesTheNextPickReplaceTheEntryBefore)
{
    openSelection();
    pick({3, 12});
    // Previous moves the position from 2 back to 1, so picking 5 overwrites the 12 stored there.
    // The cue line is only added to and still shows 12, but the plays follow the list: 3, then 5.
    toolkit.click(form.Command7);
    EXPECT_EQ(form.ProgramPos, 1);
    pick({5});

    EXPECT_EQ(form.lbl_cue.caption(), "C u e:  3 12 5");
    EXPECT_EQ(entries(form.ProgramList, 3), (std::vector<int>{3, 5, 100}));

    endSelection();
    p.clearLog();
    ASSERT_TRUE(runToIdle(Milliseconds(200000)));
    EXPECT_EQ(commandsOf(playsOf(p.log())),
              (Commands{"play cdaudio from 3 to 4:00:00:00", "play cdaudio from 5 to 6:00:00:00"}));
}

TEST_F(ProgramMode, ANewSelectionOpenedWhileAListPlaysIsNotEndedByTheOldList)
{
    openSelection();
    pick({3, 5});
    endSelection();
    toolkit.advance(Milliseconds(2000));
    ASSERT_EQ(p.drive.mode(), "playing");

    // This click comes while the list plays, so it opens a new selection: it stops Timer3 and
    // resets all 30 entries to 100.
    openSelection();
    EXPECT_FALSE(form.Timer3.enabled());
    EXPECT_EQ(entries(form.ProgramList, 30), emptyList);
    p.clearLog();

    // Long enough for 30 ticks of Timer3 and for the rest of track 3, so a timer left running
    // would have sent queries or closed the selection.
    toolkit.advance(Milliseconds(60000));
    EXPECT_TRUE(p.log().empty());
    EXPECT_TRUE(form.ProgramFlag);
    EXPECT_EQ(form.cmd_prog.caption(), "End Program");
    EXPECT_EQ(form.lbl_cue.caption(), "C u e: ");

    pick({9});
    endSelection();
    ASSERT_TRUE(runToIdle(Milliseconds(100000)));
    EXPECT_EQ(commandsOf(playsOf(p.log())), Commands{"play cdaudio from 9 to 10:00:00:00"});
}

TEST_F(ProgramMode, PauseAfterASearchKeepsTheModeAndTheTimerWaits)
{
    openSelection();
    pick({2, 6});
    endSelection();
    toolkit.advance(Milliseconds(2000));
    p.hold(form.Command8, Milliseconds(1000));
    ASSERT_TRUE(form.Command2.enabled());
    toolkit.click(form.Command2);

    EXPECT_TRUE(form.ProgramFlag);
    EXPECT_TRUE(form.Timer3.enabled());
    EXPECT_TRUE(form.lbl_prog.visible());
    EXPECT_TRUE(form.lbl_cue.visible());
    p.clearLog();
    // Longer than the 35 s of track 2. The ticks go on but find the drive paused, not stopped, so
    // track 6 is not started.
    toolkit.advance(Milliseconds(60000));
    EXPECT_TRUE(playsOf(p.log()).empty());
    EXPECT_EQ(p.drive.mode(), "paused");
}

// The list has 30 positions: a 31st pick changes nothing, and a full list
// ends after its 30th entry.
TEST(ProgramModeFullList, TheThirtyFirstPickIsIgnoredAndAFullListEndsAfterItsLastEntry)
{
    TestPlayer p{sameLengths(12, "0:04"), {0.5}, Refresh::stopped};
    Form1& form = p.form;
    p.toolkit.click(form.cmd_prog);

    std::vector<int> picks;
    // Gives 1 to 12 twice and then 1 to 6, so track 12, whose play command has no end point, comes
    // up twice.
    for (int pickNumber = 0; pickNumber < 30; ++pickNumber) picks.push_back(pickNumber % 12 + 1);
    for (int track : picks) p.toolkit.click(form.lbl1[track - 1]);
    const std::string cue = cueLine(picks);
    ASSERT_EQ(form.lbl_cue.caption(), cue);
    const PlayerState::TrackList full = form.ProgramList;

    // The position is already 30, one past the last index. An eleventh cell taken here would
    // change the cue line or overwrite an entry.
    p.toolkit.click(form.lbl1[10]);
    EXPECT_EQ(form.lbl_cue.caption(), cue);
    EXPECT_EQ(form.ProgramList, full);
    EXPECT_EQ(form.ProgramPos, 30);

    p.toolkit.click(form.cmd_prog);
    p.clearLog();
    // A full list has no 100 left to mark its end, so this also shows that playing stops after
    // index 29. Thirty tracks of 4 s, each followed by a wait of up to one tick, need about 180 s
    // at most.
    ASSERT_TRUE(p.advanceUntil([&] { return !form.ProgramFlag; }, Milliseconds(400000)));

    Commands expected;
    for (int track : picks) expected.push_back(modePlay(track, 12));
    // The refresh runs here, as the fixture's endSelection() is not used, so the plays are
    // filtered out of the log before they are compared.
    EXPECT_EQ(commandsOf(playsOf(p.log())), expected);
    EXPECT_FALSE(form.Timer3.enabled());
    EXPECT_EQ(form.ProgramPos, 0);
}

} // namespace
} // namespace spindl
