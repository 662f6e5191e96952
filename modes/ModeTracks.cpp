// What the track-playing modes (program, shuffle, random) share: how one
// track of a mode is played, and the transport buttons while a mode plays
// by itself.
#include "ui/Form1.h"

#include "ui/Captions.h"

namespace spindl {

void Form1::playModeTrack(int track, int trackCount)
{
    const std::string play = modePlayCommand(track, trackCount);
    lblds.setCaption(captions::statusPlaying);
    markTrack(track, trackCount);
    device_.send(play);
}

void Form1::setAutoPlayButtons()
{
    Command1.setEnabled(false);
    Command4.setEnabled(false);
    disableCloseDoor();
    Command2.setEnabled(false);
    Command8.setEnabled(true);
    Command9.setEnabled(true);
    Command10.setEnabled(true);
    Command11.setEnabled(false);
}

} // namespace spindl
