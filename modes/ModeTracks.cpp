// What the track-playing modes (program, shuffle, random) share: how one
// track of a mode is played, and the transport buttons while a mode plays
// by itself.
#include "ui/Form1.h"

#include "device/ReplyReading.h"
#include "ui/Captions.h"

namespace spindl {

std::string Form1::modePlayCommand(int track, int trackCount)
{
    std::string play = "play cdaudio from " + decimal(track);
    if (track != trackCount) play += " to " + decimal(track + 1LL) + ":00:00:00";
    return play;
}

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
