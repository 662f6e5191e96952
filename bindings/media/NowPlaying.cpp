#include "bindings/media/NowPlaying.h"

#include "bindings/media/PlaybackWatcher.h"
#include "ui/Form1.h"

namespace spindl {

namespace {

bool clickable(const CommandButton& button)
{
    return button.enabled() && button.visible();
}

} // namespace

NowPlaying::Status NowPlaying::status() const
{
    using Mode = PlaybackWatcher::Mode;
    if (form_.playMode() == Form1::PlayMode::repeat) return Status::playing;
    if (form_.paused()) return Status::paused;
    if (form_.playMode() != Form1::PlayMode::none || form_.searching()) return Status::playing;
    switch (watched_.playback().mode) {
    case Mode::playing: return Status::playing;
    case Mode::paused: return Status::paused;
    case Mode::stopped: break;
    }
    return Status::stopped;
}

bool NowPlaying::canPlay() const
{
    return clickable(form_.Command1) || clickable(form_.Command2) || status() == Status::playing;
}

bool NowPlaying::canPause() const
{
    return clickable(form_.Command2) || form_.paused();
}

bool NowPlaying::canGoNext() const
{
    const PlaybackWatcher::Playback& playback = watched_.playback();
    const bool laterTrack = playback.track == 0 || playback.trackCount == 0 || playback.track < playback.trackCount;
    return clickable(form_.Command6) && (laterTrack || form_.ShuffleFlag || form_.ProgramFlag);
}

bool NowPlaying::canGoPrevious() const
{
    return clickable(form_.Command7) && (watched_.playback().track != 1 || form_.ShuffleFlag || form_.ProgramFlag);
}

bool NowPlaying::canSeek() const
{
    return clickable(form_.Command8) && watched_.playback().trackLengthMicroseconds > 0;
}

} // namespace spindl
