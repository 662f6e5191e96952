// The track bar: one cell per track, the marked track in red (the marking
// rule the play modes share), and a click on a cell that goes to its track.
#include "ui/Form1.h"

#include "device/ReplyReading.h"
#include "ui/Captions.h"

#include <algorithm>

namespace spindl {

namespace {

// The reply names a count of tracks: a whole number, not a failed query's
// empty reply or some other text.
bool namesATrackCount(std::string_view reply)
{
    const std::size_t digit = reply.find_first_not_of(" \t");
    return digit != std::string_view::npos && reply[digit] >= '0' && reply[digit] <= '9';
}

} // namespace

void Form1::SetTrackDisplay(std::string_view RetString)
{
    const int trackCount = readNumber(RetString);
    // The bar has 30 cells; a larger count shows all of them and no more.
    for (int cell = 0; cell < trackCount && cell < trackCells; ++cell) {
        Picture1[cell].setVisible(true);
        lbl1[cell].setVisible(true);
    }
    // No cell names a track the disc does not have: after a disc with more
    // tracks, the cells past this one's last track go. A reply that names no
    // count tells nothing of the disc and leaves the bar as it is.
    if (!namesATrackCount(RetString)) return;
    for (int cell = std::max(trackCount, 0); cell < trackCells; ++cell) {
        lbl1[cell].setVisible(false);
        Picture1[cell].setVisible(false);
    }
}

void Form1::markTrack(int track, int trackCount)
{
    // Only cells that exist are touched: a count above 30 or a track outside
    // 1 to 30 marks what lies on the bar and nothing else.
    for (int cell = 0; cell < trackCount && cell < trackCells; ++cell) lbl1[cell].setForeColor(colors::yellow);
    if (track >= 1 && track <= trackCells) lbl1[track - 1].setForeColor(colors::red);
}

void Form1::GoToTrack(int lblcap)
{
    ReplyBuffer reply;
    report(device_.send("status cdaudio number of tracks", reply));
    markTrack(lblcap + 1, readNumber(reply.text()));

    report(device_.send("status cdaudio mode", reply));
    const bool wasPlaying = contains(reply.text(), "aying");

    report(device_.send("stop cdaudio", reply));
    report(device_.send("seek cdaudio to " + decimal(lblcap + 1LL), reply));
    if (wasPlaying) report(device_.send("play cdaudio", reply));
}

void Form1::lbl1_Click(int Index)
{
    if (ProgramFlag) {
        if (cmd_prog.caption() == captions::endProgram) selectProgramTrack(Index);
        return;
    }
    if (!ShuffleFlag) GoToTrack(Index);
}

} // namespace spindl
