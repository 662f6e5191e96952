#include "drive/audio/SilentSink.h"

#include "drive/CdFormat.h"

#include <algorithm>
#include <span>

namespace spindl {

namespace {

constexpr std::int64_t scratchFrames = 4096;
// The thread only drains the read-ahead ring while nobody asks; the ring
// holds two seconds, and its reader refills it every half second.
constexpr auto threadPeriod = std::chrono::milliseconds(250);
constexpr std::int64_t maxElapsed = std::int64_t{1} << 40;

} // namespace

SilentSink::SilentSink(Clock& clock, Pacing pacing)
    : clock_(clock), pacing_(pacing), scratch_(static_cast<std::size_t>(scratchFrames) * 2)
{
}

SilentSink::~SilentSink()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool SilentSink::start(FrameSupplier& supplier)
{
    std::lock_guard lock(mutex_);
    supplier_ = &supplier;
    paused_ = true;
    if (pacing_ == Pacing::ownThread && !thread_.joinable()) {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!stopping_) {
                playUpToNow();
                progress_.notify_all();
                if (paused_) {
                    wake_.wait(lock, [&] { return stopping_ || !paused_; });
                } else {
                    wake_.wait_for(lock, threadPeriod, [&] { return stopping_; });
                }
            }
        });
    }
    return true;
}

// Called with the mutex held.
void SilentSink::playUpToNow()
{
    if (!supplier_ || paused_) return;
    // Held to 2^40 ms (35 years), so that no clock reading overflows the count.
    const std::int64_t elapsed = std::clamp<std::int64_t>((clock_.now() - resumedAt_).count(), 0, maxElapsed);
    const std::int64_t due = timelineAtResume_ + elapsed * cd::sampleRate / 1000;
    while (timeline_ < due) {
        // In pieces: an inline supplier reads what it lacks at each call.
        const std::int64_t wanted = std::min(due - timeline_, scratchFrames);
        std::int64_t frames = 0;
        if (capturing_) {
            const auto out = std::span(scratch_).first(static_cast<std::size_t>(wanted) * 2);
            frames = static_cast<std::int64_t>(std::min<std::size_t>(supplier_->supply(out).frames, out.size() / 2));
            captured_.insert(captured_.end(), out.begin(), out.begin() + frames * 2);
        } else {
            // Nobody hears them: the supplier need not copy them anywhere.
            const auto size = static_cast<std::size_t>(wanted);
            frames = static_cast<std::int64_t>(std::min(supplier_->skip(size).frames, size));
        }
        heard_ += frames;
        if (frames < wanted) {
            timeline_ = due; // nothing more is ready: the rest passes in silence
            break;
        }
        timeline_ += wanted;
    }
}

void SilentSink::setPaused(bool paused)
{
    {
        std::lock_guard lock(mutex_);
        playUpToNow();
        if (paused_ == paused) return;
        paused_ = paused;
        if (!paused) {
            resumedAt_ = clock_.now();
            timelineAtResume_ = timeline_;
        }
    }
    wake_.notify_all();
}

void SilentSink::discard()
{
    // Nothing is ever queued: what was supplied has been heard.
    std::lock_guard lock(mutex_);
    playUpToNow();
}

std::int64_t SilentSink::heardIndex()
{
    std::lock_guard lock(mutex_);
    playUpToNow();
    return heard_;
}

void SilentSink::capture(bool on)
{
    std::lock_guard lock(mutex_);
    capturing_ = on;
}

std::vector<std::int16_t> SilentSink::captured()
{
    std::lock_guard lock(mutex_);
    playUpToNow();
    return captured_;
}

bool SilentSink::waitUntilHeard(std::int64_t index, std::chrono::milliseconds bound)
{
    std::unique_lock lock(mutex_);
    playUpToNow();
    return progress_.wait_for(lock, bound, [&] { return heard_ >= index; });
}

} // namespace spindl
