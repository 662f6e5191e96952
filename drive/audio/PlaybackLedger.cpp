/*
 * Turns the server's stream positions into supply indices by anchoring each run of writes at its
 * first valid write index.
 */
#include "drive/audio/PlaybackLedger.h"

#include <algorithm>

namespace spindl {

std::int64_t heardStreamPosition(const StreamTiming& timing)
{
    // With a latency of 1000 and sinceUnderrun 300, 300 frames are held while playing, 700 once
    // dry.
    const std::int64_t held = timing.playing ? std::min(timing.deviceLatency, timing.sinceUnderrun)
                                             : std::max<std::int64_t>(0, timing.deviceLatency - timing.sinceUnderrun);
    return timing.readIndex - std::max<std::int64_t>(0, held);
}

void PlaybackLedger::wrote(std::int64_t frames)
{
    if (frames <= 0) return;
    supplied_ += frames;
    runLength_ += frames;
}

void PlaybackLedger::discard()
{
    heard_ = supplied_;
    runStart_ = supplied_;
    runLength_ = 0;
    runPosition_.reset();
}

bool PlaybackLedger::report(const StreamTiming& timing)
{
    // Done even while held: write index 5000 after 1200 frames puts the run's start at 3800.
    if (!runPosition_ && timing.writeIndexValid && runLength_ > 0) runPosition_ = timing.writeIndex - runLength_;
    if (held_ || !timing.readIndexValid || !runPosition_) return false;
    // A position still before the run counts as 0 frames into it.
    const std::int64_t intoRun = std::clamp<std::int64_t>(heardStreamPosition(timing) - *runPosition_, 0, runLength_);
    heard_ = std::max(heard_, runStart_ + intoRun);
    return true;
}

} // namespace spindl
