// Play, pause, stop and go to the first track. The stop action is also the
// one way back to the stopped state for start-up, the door and the modes.
// The play command of one track of a mode lives here too: the modes and
// next and previous send it.
#include "ui/Form1.h"

#include "device/ReplyReading.h"
#include "ui/Captions.h"

namespace spindl {

// A track with another after it is bounded by the start of the next one, so the drive stops at its
// end: track 3 of 12 gives "play cdaudio from 3 to 4:00:00:00". Track 12 of 12 has no next track
// to name and gets no bound. The 1LL widens the sum, so a track number at the limit of an int does
// not overflow.
std::string Form1::modePlayCommand(int track, int trackCount)
{
    std::string play = "play cdaudio from " + decimal(track);
    if (track != trackCount) play += " to " + decimal(track + 1LL) + ":00:00:00";
    return play;
}

void Form1::endRandomMode()
{
    Timer2.setEnabled(false);
    RandomFlag = false;
    lbl_rand.setVisible(false);
}

void Form1::endShuffleMode()
{
    ShuffleTimer.setEnabled(false);
    ShuffleFlag = false;
    lbl_shuf.setVisible(false);
    // stepForward reads the entry after the position, so 0 makes entry 1 the next one.
    ShufflePos = 0;
}

// The track count is asked for last and stays in `reply`; stopAction hands that text to
// SetTrackDisplay.
void Form1::showDiscFigures(ReplyBuffer& reply, RunReports& reports)
{
    report(device_.send("status cdaudio length", reply), reports);
    Label3.setCaption("CD Length:   " + slice(reply.text(), 4, 6));
    report(device_.send("status cdaudio number of tracks", reply), reports);
    Label7.setCaption("Total Tracks:   " + std::string(reply.text()));
}

void Form1::disableCloseDoor()
{
    // An open door keeps its close button. Command3_Click clears DoorOpen before it runs the stop
    // action, so the button does go off then.
    if (!DoorOpen) Command3.setEnabled(false);
}

void Form1::startRefresh()
{
    if (!DoorOpen) Timer1.setEnabled(true);
}

void Form1::Command1_Click()
{
    ReplyBuffer reply;
    Command1.setEnabled(false);
    Command4.setEnabled(false);
    disableCloseDoor();
    Command2.setEnabled(true);
    Command8.setEnabled(true);
    Command9.setEnabled(true);
    Command10.setEnabled(true);
    startRefresh();

    report(device_.send("set cdaudio time format tmsf", reply));
    // With no start given, play begins where the drive stands, which the search handlers rely on
    // after their seek.
    report(device_.send("play cdaudio", reply));
    lblds.setVisible(true);
    lblds.setCaption(captions::statusPlaying);
    // Play goes on from where a cue left the drive: the cued entry plays.
    EntryCued = false;

    RunReports reports{false};
    showDiscFigures(reply, reports);
}

void Form1::Command2_Click()
{
    endRandomMode();
    endShuffleMode();

    // Command10 is disabled below, so a muted disc gets its sound back here. ProgramFlag and
    // ProgramPos are left alone by a pause.
    report(switchAudio(true));
    report(device_.send("pause cdaudio"));
    lblds.setCaption(captions::statusPaused);

    Command8.setEnabled(false);
    Command2.setEnabled(false);
    Command9.setEnabled(false);
    Command10.setEnabled(false);
    Command1.setEnabled(true);
}

void Form1::Command5_Click()
{
    stopAction(RunReports{true});
}

void Form1::stopAction(RunReports reports)
{
    ReplyBuffer reply;
    Command1.setEnabled(true);
    Command2.setEnabled(false);
    disableCloseDoor();
    Command4.setEnabled(true);
    Command8.setEnabled(false);
    Command9.setEnabled(false);
    Command11.setEnabled(true);

    endRandomMode();
    endShuffleMode();

    Timer3.setEnabled(false);
    ProgramPos = 0;
    ProgramFlag = false;
    EntryCued = false;
    // inPlayingList reads this caption as state, so it is reset along with the flag.
    cmd_prog.setCaption(captions::program);
    lbl_prog.setVisible(false);

    cmd_rand.setEnabled(true);
    cmd_shuf.setEnabled(true);
    cmd_prog.setEnabled(true);
    lbl_cue.setVisible(false);

    report(device_.send("stop cdaudio"), reports);
    lblds.setCaption(captions::statusStopped);

    report(device_.send("status cdaudio current track", reply), reports);
    // Seeking to the bare track number returns the drive to the start of the track it stopped in.
    report(device_.send("seek cdaudio to " + decimal(readNumber(reply.text())), reply), reports);

    showDiscFigures(reply, reports);
    SetTrackDisplay(reply.text());
}

void Form1::Command11_Click()
{
    ReplyBuffer reply;
    endRandomMode();
    endShuffleMode();

    report(device_.send("status cdaudio mode", reply));
    // Taken before the seek, which can end playback and reuses the buffer.
    const bool wasPlaying = contains(reply.text(), "aying");
    report(device_.send("seek cdaudio to start", reply));
    // GoToTrack counts from zero, so 0 is track 1.
    GoToTrack(0);
    if (wasPlaying) report(device_.send("play cdaudio", reply));
}

} // namespace spindl
