/*
 * Holds stereo frames between the disc reader and the sound output. A job names the sectors to
 * read next, deliver() queues their frames behind write_, and supply() or skip() takes them from
 * head_. One mutex guards the state they share, and one job at a time is in flight. A read runs
 * outside the lock, so each job carries the generation it was made in, and deliver() refuses it
 * when that has changed since.
 */
#include "drive/mechanism/SampleRing.h"

#include <algorithm>

namespace spindl {

namespace {

constexpr std::int64_t perSector = cd::samplesPerSector;

} // namespace

// The ring has room for at least one sector, as jobReady() would otherwise never be true.
SampleRing::SampleRing(std::int64_t capacityFrames)
    : samples_(static_cast<std::size_t>(std::max(capacityFrames, perSector)) * 2),
      capacity_(std::max(capacityFrames, perSector))
{
}

// A read in flight is not waited for: the new generation has its delivery refused. supplied_ runs
// on, because heard() counts by it across plays.
void SampleRing::clear()
{
    std::lock_guard lock(mutex_);
    ++generation_;
    active_ = false;
    head_ = 0;
    queued_ = 0;
}

void SampleRing::start(std::int64_t from, std::int64_t to, std::shared_ptr<const DiscToc> toc)
{
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        active_ = true;
        head_ = 0;
        queued_ = 0;
        write_ = from;
        // An end before the start gives an empty play: no job is made, and the next supply tells
        // its end.
        end_ = std::max(from, to);
        discGone_ = false;
        toc_ = std::move(toc);
        stretchStart_ = from;
        stretchBase_ = supplied_;
    }
    work_.notify_all();
}

// With write_ at 1000 and 300 frames queued, frame 700 is supplied next. An end at 600 is refused;
// one at 900 drops the last 100 queued frames; one at 1500 just lets reading go on.
bool SampleRing::setEnd(std::int64_t to)
{
    {
        std::lock_guard lock(mutex_);
        const std::int64_t nextSupplied = write_ - queued_;
        if (!active_ || to < nextSupplied) return false;
        if (write_ > to) {
            queued_ -= write_ - to;
            write_ = to;
            // A read in flight is for frames past the new end.
            ++generation_;
        }
        end_ = to;
    }
    work_.notify_all();
    return true;
}

// `index` counts supplied frames as supplied_ does. If a stretch from frame 5000 began at count
// 2000, index 2600 is frame 5600; an index from before the stretch gives 5000. Once the disc is
// gone, the play ends at the last frame read.
SampleRing::Heard SampleRing::heard(std::int64_t index) const
{
    std::lock_guard lock(mutex_);
    const std::int64_t end = discGone_ ? write_ : end_;
    if (!active_) return {std::nullopt, end};
    return {std::min(stretchStart_ + std::max<std::int64_t>(0, index - stretchBase_), end), end};
}

void SampleRing::setChannels(Channels channels)
{
    std::lock_guard lock(mutex_);
    channels_ = channels;
}

// held_ is set before the wait, so that no new job slips in. The read in flight must be delivered
// by another thread, or the wait does not end. Frames already queued can still be supplied.
void SampleRing::hold()
{
    std::unique_lock lock(mutex_);
    held_ = true;
    idle_.wait(lock, [&] { return !inFlight_; });
}

void SampleRing::release()
{
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    work_.notify_all();
}

void SampleRing::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
    }
    work_.notify_all();
}

// The caller holds mutex_, as for makeJob() and refillDue().
bool SampleRing::jobReady() const
{
    return active_ && !discGone_ && !inFlight_ && !held_ && write_ < end_ && capacity_ - queued_ >= perSector;
}

// Only after jobReady(), which makes the count at least 1. With 588 frames to a sector, write_ at
// 1000 and the end at 3000, the job starts at sector 1 (frame 588) and needs 5 sectors to cover
// the end, fewer if the job limit or the room is smaller.
SampleRing::Job SampleRing::makeJob()
{
    const std::int64_t sector = write_ / perSector;
    const std::int64_t toEnd = (end_ - sector * perSector + perSector - 1) / perSector;
    const std::int64_t room = (capacity_ - queued_) / perSector;
    inFlight_ = true;
    return {generation_, sector, static_cast<int>(std::min<std::int64_t>({sectorsPerJob, toEnd, room})), toc_};
}

std::optional<SampleRing::Job> SampleRing::takeJob()
{
    std::lock_guard lock(mutex_);
    if (!jobReady()) return std::nullopt;
    return makeJob();
}

// Keeps the thread from waking for each sector that comes free: a refill starts once refillRoom()
// frames are free, then goes on job after job until none is ready.
bool SampleRing::refillDue()
{
    if (!jobReady()) {
        refilling_ = false;
        return false;
    }
    return refilling_ || capacity_ - queued_ >= refillRoom();
}

std::optional<SampleRing::Job> SampleRing::waitForJob()
{
    std::unique_lock lock(mutex_);
    work_.wait(lock, [&] { return shutdown_ || refillDue(); });
    if (shutdown_) return std::nullopt;
    refilling_ = true;
    return makeJob();
}

bool SampleRing::deliver(const Job& job, std::span<const std::int16_t> samples, bool discGone)
{
    bool taken = false;
    {
        std::lock_guard lock(mutex_);
        // Cleared for a refused read too, or hold() and the next job would wait for good.
        inFlight_ = false;
        // The job began at the sector of write_ (makeJob), which may lie
        // within it: the frames before write_ are not wanted. Within a
        // generation the skip is always inside the read; the check only keeps
        // the copy inside the buffers.
        const std::int64_t skip = write_ - job.sector * perSector;
        const auto frames = static_cast<std::int64_t>(samples.size() / 2);
        if (job.generation == generation_ && skip >= 0 && skip <= frames) {
            taken = true;
            if (discGone) discGone_ = true;
            // The last sector may reach past the end, and setEnd() may have moved the end nearer
            // during the read, so the cut is made here and not in the job.
            const std::int64_t take = std::min({frames - skip, end_ - write_, capacity_ - queued_});
            for (std::int64_t done = 0; done < take;) {
                // A copy wraps at the buffer's end: with a capacity of 1000, head_ at 900 and 50
                // queued, 200 frames go in as 50 at slot 950 and 150 at slot 0.
                const std::int64_t slot = (head_ + queued_) % capacity_;
                const std::int64_t run = std::min(take - done, capacity_ - slot);
                const auto from = samples.begin() + (skip + done) * 2;
                std::copy(from, from + run * 2, samples_.begin() + slot * 2);
                queued_ += run;
                done += run;
            }
            write_ += std::max<std::int64_t>(take, 0);
        }
    }
    idle_.notify_all();
    work_.notify_all();
    return taken;
}

SampleRing::Supplied SampleRing::supply(std::span<std::int16_t> out)
{
    const auto [supplied, channels] = take(out.size() / 2, out);
    // A channel that is off: every other sample, from the left (0) or the right (1).
    for (const std::size_t channel : {std::size_t{0}, std::size_t{1}}) {
        if (channel == 0 ? channels.left : channels.right) continue;
        // Silenced in the copy, not in the ring, so a change of channels also holds for frames
        // queued before it.
        for (std::size_t i = channel; i < 2 * supplied.frames; i += 2) out[i] = 0;
    }
    return supplied;
}

SampleRing::Supplied SampleRing::skip(std::size_t frames)
{
    return take(frames, {}).supplied;
}

// An empty `out` takes the frames without copying them.
SampleRing::Taken SampleRing::take(std::size_t wanted, std::span<std::int16_t> out)
{
    FrameSupplier::Supplied supplied;
    Channels channels;
    bool refillWanted = false;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t frames = std::min(queued_, static_cast<std::int64_t>(wanted));
        for (std::int64_t done = 0; done < frames;) {
            const std::int64_t run = std::min(frames - done, capacity_ - head_);
            if (!out.empty()) {
                const auto from = samples_.begin() + head_ * 2;
                std::copy(from, from + run * 2, out.begin() + done * 2);
            }
            head_ = (head_ + run) % capacity_;
            queued_ -= run;
            done += run;
        }
        supplied_ += frames;
        supplied.frames = static_cast<std::size_t>(frames);
        // An empty ring alone is not the end: while frames are still to be read, a short supply
        // only means that the reader is behind.
        supplied.endOfPlay = queued_ == 0 && (!active_ || discGone_ || write_ >= end_);
        channels = channels_;
        refillWanted = supplied.frames > 0 && capacity_ - queued_ >= refillRoom();
    }
    if (refillWanted) work_.notify_all();
    return {supplied, channels};
}

} // namespace spindl
