// Program mode: the user picks tracks on the track bar, then the program
// timer plays them one after the other whenever the drive has stopped.
#include "ui/Form1.h"

#include "device/ReplyReading.h"
#include "ui/Captions.h"

namespace spindl {

void Form1::cmd_prog_Click()
{
    if (cmd_prog.caption() == captions::program) {
        // Open a selection: everything else stops first.
        Command5_Click();

        lbl_cue.setCaption(captions::cueStart);
        lbl_cue.setVisible(true);
        lbl_prog.setVisible(true);

        Command11.setEnabled(false);
        Command7.setEnabled(true);
        Command1.setEnabled(false);
        Command8.setEnabled(true);
        Command9.setEnabled(true);
        Command6.setEnabled(true);
        disableCloseDoor();
        Command4.setEnabled(false);
        cmd_rand.setEnabled(false);
        cmd_shuf.setEnabled(false);

        for (int position = 1; position <= listPositions; ++position) ProgramList[position] = emptyEntry;
        cmd_prog.setCaption(captions::endProgram);

        showMessage("Program Tracks",
                    "Select tracks by clicking the TrackBar.\r\rClick the End Program button to play.");
        // Only now may the program timer act on the new list.
        ProgramFlag = true;
        return;
    }

    // End the selection: the timer plays the list from its first entry.
    cmd_prog.setCaption(captions::program);
    ProgramPos = 0;
    Timer3.setEnabled(true);
    startRefresh();
}

void Form1::selectProgramTrack(int Index)
{
    // The list has 30 positions; a pick beyond them is ignored.
    const int position = ProgramPos + 1;
    if (position < 1 || position > listPositions) return;

    ProgramPos = static_cast<std::int16_t>(position);
    const int track = Index + 1;
    ProgramList[position] = static_cast<std::int16_t>(track);
    lbl_cue.setCaption(lbl_cue.caption() + " " + decimal(track));
}

void Form1::Timer3_Timer()
{
    if (!ProgramFlag) return;

    ReplyBuffer reply;
    device_.send("status cdaudio mode", reply);
    // No disc can play with the door open: the timer stops polling. The mode
    // stays; closing the door ends it through the stop action.
    if (contains(reply.text(), "open")) {
        Timer3.setEnabled(false);
        return;
    }
    if (!contains(reply.text(), "opp")) return;

    // A cued entry plays first; otherwise the list moves on. Past position
    // 30 every position counts as empty, so the position never grows beyond
    // 31.
    if (EntryCued)
        EntryCued = false;
    else
        ProgramPos = static_cast<std::int16_t>(ProgramPos + 1);
    const int track = entryAt(ProgramList, ProgramPos);

    if (track != emptyEntry) {
        device_.send("status cdaudio number of tracks", reply);
        playModeTrack(track, readNumber(reply.text()));
        return;
    }

    // The list is used up.
    Timer3.setEnabled(false);
    ProgramFlag = false;
    lbl_prog.setVisible(false);
    Command5_Click();
}

} // namespace spindl
