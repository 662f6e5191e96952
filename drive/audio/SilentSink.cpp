#include "drive/audio/SilentSink.h"

#include "drive/CdFormat.h"

#include <algorithm>
#include <span>
#include <utility>

namespace spindl {

namespace {

constexpr std::int64_t scratchFrames = 4096;
// The thread only drains the read-ahead ring while nobody asks, a second at a
// time: the ring holds two, so it never runs dry, and its reader wakes once a
// second to refill it. Each wakeup of a thread costs far more than the
// draining, so the thread wakes as seldom as the ring allows.
constexpr auto threadPeriod = std::chrono::seconds(1);
constexpr std::int64_t maxElapsed = std::int64_t{1} << 40;

std::int64_t framesIn(Milliseconds time)
{
    return std::clamp<std::int64_t>(time.count(), 0, maxElapsed) * cd::sampleRate / 1000;
}

} // namespace

SilentSink::SilentSink(Clock& clock, Pacing pacing)
    : SilentSink(clock, Options{pacing, Milliseconds(0), Milliseconds(0), {}})
{
}

SilentSink::SilentSink(Clock& clock, Options options)
    : clock_(clock),
      options_(std::move(options)),
      latencyFrames_(framesIn(options_.latency)),
      scratch_(static_cast<std::size_t>(scratchFrames) * 2)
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
    if (!options_.startError.empty()) {
        error_ = options_.startError;
        return false;
    }
    supplier_ = &supplier;
    paused_ = true;
    if (options_.pacing == Pacing::ownThread && !thread_.joinable()) {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!stopping_) {
                playUpToNow();
                progress_.notify_all();
                if (paused_ || lost_) {
                    wake_.wait(lock, [&] { return stopping_ || (!paused_ && !lost_); });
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
    if (!supplier_ || paused_ || lost_) return;
    const std::int64_t due = timelineAtResume_ + framesIn(clock_.now() - resumedAt_);
    take(due + latencyFrames_);
    while (!queued_.empty() && queued_.front().at < due) {
        Queued& first = queued_.front();
        const std::int64_t heard = std::min(first.frames, due - first.at);
        heard_ += heard;
        first.at += heard;
        first.frames -= heard;
        if (first.frames == 0) queued_.pop_front();
    }
    timeline_ = std::max(timeline_, due);
}

// Takes frames for the timeline up to `upTo`. Called with the mutex held.
void SilentSink::take(std::int64_t upTo)
{
    while (takenTo_ < upTo) {
        // In pieces: an inline supplier reads what it lacks at each call.
        const std::int64_t wanted = std::min(upTo - takenTo_, scratchFrames);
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
        if (frames > 0) queued_.push_back({takenTo_, frames});
        if (frames < wanted) {
            takenTo_ = upTo; // nothing more is ready: the rest passes in silence
            break;
        }
        takenTo_ += wanted;
    }
}

void SilentSink::setPaused(bool paused)
{
    if (!paused) {
        resume(clock_.now());
        return;
    }
    std::lock_guard lock(mutex_);
    playUpToNow();
    if (paused_ || lost_) return;
    paused_ = true;
    pausedAt_ = clock_.now();
    saidAtPause_ = lastSaid_;
}

void SilentSink::resumeSince(Milliseconds since)
{
    resume(std::min(since, clock_.now()));
}

void SilentSink::resume(Milliseconds since)
{
    {
        std::lock_guard lock(mutex_);
        playUpToNow();
        if (!paused_ || lost_) return;
        paused_ = false;
        resumedAt_ = since;
        timelineAtResume_ = timeline_;
    }
    wake_.notify_all();
}

void SilentSink::discard()
{
    std::lock_guard lock(mutex_);
    playUpToNow();
    if (lost_) return;
    for (const Queued& dropped : queued_) heard_ += dropped.frames;
    queued_.clear();
    // The next frames taken are the next heard.
    takenTo_ = timeline_;
}

std::int64_t SilentSink::heardIndex()
{
    std::lock_guard lock(mutex_);
    playUpToNow();
    const bool unconfirmed = paused_ && !lost_ && clock_.now() - pausedAt_ < options_.pauseConfirmation;
    lastSaid_ = std::max(lastSaid_, unconfirmed ? saidAtPause_ : heard_);
    return lastSaid_;
}

std::string SilentSink::lastError() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void SilentSink::onLoss(LossHandler handler)
{
    std::lock_guard lock(mutex_);
    lossHandler_ = std::move(handler);
}

void SilentSink::lose(const std::string& why)
{
    LossHandler told;
    {
        std::lock_guard lock(mutex_);
        if (lost_ || !supplier_) return;
        playUpToNow();
        lastSaid_ = std::max(lastSaid_, paused_ ? saidAtPause_ : heard_);
        lost_ = true;
        error_ = why;
        told = lossHandler_;
    }
    if (told) told();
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
