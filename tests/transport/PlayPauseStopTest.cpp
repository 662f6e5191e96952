// Play, pause, stop and first track: their commands, the window each leaves,
// and how they end the play modes.
#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

// The lengths are minutes and seconds. The tests below start tracks 4 and 5 and stay 20 s in track
// 5, so a shorter list, or a fifth track of under 20 s, would break them.
const std::vector<std::string_view> sixTracks{"4:12", "3:30", "5:01", "2:45", "4:00", "3:15"};

TEST(Transport, PlayPauseAndStopSetTheirButtonPatterns)
{
    TestPlayer p{sixTracks};
    p.toolkit.click(p.form.Command1);
    EXPECT_EQ(p.takeCommands(), playAction());
    // Controls not named here are expected to be as after start-up, so the comparison also catches
    // a button that changes when it should not. The paused and stopped states build on this one in
    // the same way.
    const States playing = with(afterStartUp(), {{"Command1", "off"},
                                                 {"Command2", "on"},
                                                 {"Command4", "off"},
                                                 {"Command8", "on"},
                                                 {"Command9", "on"},
                                                 {"lblds", "shown: Disk Status: Playing"}});
    EXPECT_EQ(states(p.form), playing);
    EXPECT_EQ(p.drive.mode(), "playing");

    p.toolkit.click(p.form.Command2);
    // Only the pause commands are expected because the earlier takeCommands emptied the log. The
    // outer parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(p.takeCommands(), (Commands{"set cdaudio audio all on", "pause cdaudio"}));
    const States paused = with(playing, {{"Command1", "on"},
                                         {"Command2", "off"},
                                         {"Command8", "off"},
                                         {"Command9", "off"},
                                         {"Command10", "off"},
                                         {"lblds", "shown: Disk Status: Paused"}});
    EXPECT_EQ(states(p.form), paused);
    EXPECT_EQ(p.drive.mode(), "paused");

    p.toolkit.click(p.form.Command5);
    EXPECT_EQ(p.takeCommands(), stopAction(1));
    // Stop leaves mute as pause left it.
    EXPECT_EQ(states(p.form), with(paused, {{"Command4", "on"}, {"lblds", "shown: Disk Status: Stopped"}}));
}

TEST(Transport, PauseThenPlayGoesOnFromThePausedPosition)
{
    TestPlayer p{sixTracks};
    p.toolkit.click(p.form.Command1);
    p.toolkit.advance(Milliseconds(10'000));
    p.toolkit.click(p.form.Command2);
    // Read while paused, then compared after 5 s more and a play. At 75 frames a second, a drive
    // that ran on would be about 375 frames ahead and one that restarted the track about 750
    // behind, both far outside the tolerance of 2.
    const long paused = p.drive.positionFrames();
    p.toolkit.advance(Milliseconds(5'000));
    p.toolkit.click(p.form.Command1);
    EXPECT_EQ(p.drive.mode(), "playing");
    EXPECT_LE(std::abs(p.drive.positionFrames() - paused), 2);
}

TEST(Transport, StopReturnsToTheStartOfTheCurrentTrack)
{
    TestPlayer p{sixTracks};
    p.playTrack(5);
    p.toolkit.advance(Milliseconds(20'000));
    // Drops what was logged while the track played, so that the next check sees the commands of
    // stop alone.
    p.clearLog();
    p.toolkit.click(p.form.Command5);
    EXPECT_EQ(p.takeCommands(), stopAction(5));
    // Lets the display catch up with the new position. It comes after takeCommands, so commands
    // sent by a refresh cannot upset the comparison above.
    p.toolkit.advance(Milliseconds(1000));
    EXPECT_EQ(p.form.lblet5.caption(), "00:00");
    EXPECT_EQ(p.form.Label2.caption(), "Current Selection:   5");
}

// Every mode on at once, as no clicks can make it, so that one click shows
// which modes it ends.
void allModesOn(Form1& form)
{
    form.RandomFlag = form.ShuffleFlag = form.ProgramFlag = true;
    // Both positions start away from 0, since a reset to 0 could not be seen otherwise.
    form.ShufflePos = 3;
    form.ProgramPos = 2;
    for (Timer* timer : form.timers()) timer->setEnabled(true);
    for (Label* label : {&form.lbl_rand, &form.lbl_shuf, &form.lbl_prog, &form.lbl_cue}) label->setVisible(true);
    form.cmd_prog.setCaption("End Program");
    for (CommandButton* button : {&form.cmd_rand, &form.cmd_shuf, &form.cmd_prog}) button->setEnabled(false);
}

TEST(Transport, StopDuringAnyModeEndsAllOfThem)
{
    TestPlayer p{sixTracks};
    Form1& form = p.form;
    allModesOn(form);

    p.toolkit.click(form.Command5);
    EXPECT_EQ(states(form), afterStartUp());
    EXPECT_EQ(form.cmd_prog.caption(), "Program");
    EXPECT_FALSE(form.RandomFlag || form.ShuffleFlag || form.ProgramFlag);
    EXPECT_EQ(form.ShufflePos, 0);
    EXPECT_EQ(form.ProgramPos, 0);
}

TEST(Transport, PauseEndsRandomAndShuffleButKeepsProgramMode)
{
    TestPlayer p{sixTracks};
    Form1& form = p.form;
    allModesOn(form);
    // Pause is off until something plays, and a click on a disabled button is dropped. It is
    // turned on before the snapshot, so that the snapshot holds it as on.
    form.Command2.setEnabled(true);
    const States before = states(form);

    p.toolkit.click(form.Command2);
    // Timer3, which drives program mode, is not in the list and so must still be running.
    EXPECT_EQ(states(form), with(before, {{"Command1", "on"},
                                          {"Command2", "off"},
                                          {"Command8", "off"},
                                          {"Command9", "off"},
                                          {"Command10", "off"},
                                          {"Timer2", "off"},
                                          {"ShuffleTimer", "off"},
                                          {"lbl_rand", "hidden"},
                                          {"lbl_shuf", "hidden"},
                                          {"lblds", "shown: Disk Status: Paused"}}));
    EXPECT_FALSE(form.RandomFlag || form.ShuffleFlag);
    EXPECT_EQ(form.ShufflePos, 0);
    EXPECT_TRUE(form.ProgramFlag);
    EXPECT_EQ(form.ProgramPos, 2);
    EXPECT_EQ(form.cmd_prog.caption(), "End Program");
}

TEST(Transport, FirstTrackReplaysOnlyWhenTheDiscWasPlaying)
{
    // The mode query comes first because its answer, taken before the seek, decides whether a play
    // command follows.
    const Commands goToFirst = Commands{"status cdaudio mode", "seek cdaudio to start"} + goToTrack(1);
    TestPlayer p{sixTracks};
    p.playTrack(4);
    p.toolkit.click(p.form.Command11);
    // Nothing clears the log after playTrack, so this match also relies on playTrack leaving it
    // empty.
    EXPECT_EQ(p.takeCommands(), goToFirst + Commands{"play cdaudio"});
    EXPECT_EQ(p.drive.mode(), "playing");
    EXPECT_EQ(p.currentTrack(), 1);

    p.toolkit.click(p.form.Command2);
    p.clearLog();
    p.toolkit.click(p.form.Command11);
    EXPECT_EQ(p.takeCommands(), goToFirst);
    EXPECT_EQ(p.drive.mode(), "stopped");
    // The seek has left the drive stopped, but without a play the click does not touch the status
    // text, which still shows the earlier pause.
    EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Paused");
    EXPECT_EQ(redCells(p.form), std::vector<int>{0});
}

TEST(Transport, MuteStopPlayPlaysSilentlyWhileTheStatusSaysPlaying)
{
    TestPlayer p{sixTracks};
    p.toolkit.click(p.form.Command10);
    p.toolkit.click(p.form.Command5);
    p.toolkit.click(p.form.Command1);
    // Neither stop nor play turns the sound back on, unlike pause, which sends an audio-on command
    // first.
    EXPECT_FALSE(p.drive.audioOn());
    EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Playing");
}

TEST(Transport, AShortDiscLengthReplyLeavesOnlyThePrefix)
{
    TestPlayer p{sixTracks};
    // Scripted after start-up, so the short reply reaches the label through a length query made on
    // the play click. It has nothing after its first colon, and the caption must cope with that.
    p.scripted.reply("status cdaudio length", "00:");
    p.toolkit.click(p.form.Command1);
    EXPECT_EQ(p.form.Label3.caption(), "CD Length:   ");
}

} // namespace
} // namespace spindl
