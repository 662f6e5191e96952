// What the window's program tells a remote control of its state, and the
// move within a track that a remote control makes as a search would.
#include "ui/Form1.h"

#include "platform/CdTime.h"
#include "ui/Captions.h"

namespace spindl {

Form1::PlayMode Form1::playMode() const
{
    // The repeat's passes hold the other modes' timers while they run.
    if (cmd_rep.caption() == captions::stopRepeating) return PlayMode::repeat;
    if (ShuffleFlag) return PlayMode::shuffle;
    if (RandomFlag) return PlayMode::random;
    if (ProgramFlag && cmd_prog.caption() != captions::endProgram) return PlayMode::program;
    return PlayMode::none;
}

bool Form1::paused() const
{
    return lblds.caption() == captions::statusPaused;
}

bool Form1::searching() const
{
    return searchWaiting_;
}

void Form1::seekWithinTrack(int track, std::int64_t frame)
{
    device_.send("stop cdaudio");
    device_.send("seek cdaudio to " + cd::tmsfText(track, frame));
    Command1_Click();
}

} // namespace spindl
