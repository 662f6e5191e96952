/*
 * Works out the player's state and which media controls would act now, from the window's own state
 * and the last facts the watcher read from the drive. Where both could answer, the window goes
 * first and the drive's mode decides only at the end. The two free functions turn a time in
 * microseconds into a frame inside the track.
 */
#include "bindings/media/NowPlaying.h"

#include "bindings/media/PlaybackWatcher.h"
#include "platform/CdTime.h"
#include "ui/Form1.h"

#include <algorithm>
#include <limits>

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
    // Nothing plays while the window shows its door open (the user's hands
    // may have opened it under a pause or a mode).
    if (form_.lbldoor.visible()) return Status::stopped;
    // Tested before paused(), so a repeat reads as playing even while the window says paused; the
    // other play modes come after it.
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
    // A track or count not read yet (0) counts as having a later track. Track 3 of 12 passes; at
    // 12 of 12 only ShuffleFlag or ProgramFlag keeps next available.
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

std::int64_t frameWithinTrack(std::int64_t microseconds, std::int64_t trackLength)
{
    constexpr std::int64_t second = 1'000'000;
    // A track of 200 s gives 199 s; one under a second gives 0, so the clamp's upper bound never
    // falls below its lower one.
    const std::int64_t last = std::max<std::int64_t>(trackLength, second) - second;
    return cd::nearestFrame(std::clamp<std::int64_t>(microseconds, 0, last));
}

std::int64_t frameAfterMove(std::int64_t from, std::int64_t offset, std::int64_t trackLength)
{
    using Limits = std::numeric_limits<std::int64_t>;
    std::int64_t to = 0;
    // Both tests subtract before anything is added, because overflow of a signed sum is undefined.
    if (offset > 0 && from > Limits::max() - offset)
        to = Limits::max();
    else if (offset < 0 && from < Limits::min() - offset)
        to = Limits::min();
    else
        to = from + offset;
    return frameWithinTrack(to, trackLength);
}

} // namespace spindl
