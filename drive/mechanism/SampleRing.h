#pragma once

#include "drive/audio/AudioSink.h"
#include "drive/disc/DiscSource.h"
#include "drive/mechanism/DriveMechanism.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace spindl {

// The audio read ahead of the sound output: a ring of about two seconds of
// stereo frames from one stretch of the disc, and the jobs that tell the
// reader what to read next. It is what the sound output pulls from, and it
// keeps the one map from the output's supply indices to places on the disc.
// Places on the disc are sample indices (sector * 588 + the stereo sample
// within the sector).
//
// Each stretch is a generation: clear() or start() begins a new one, and so
// does a setEnd() that drops queued frames. A read still in flight for an
// older generation is dropped when it is delivered, so a seek never hears
// what was read for the place before; within a generation every job starts
// at the sector of the next frame to queue, so a delivery always carries on
// from the last frame queued.
//
// Threads: the window thread calls the methods of the first group; one
// reader (its own thread, or any thread inline) takes jobs and delivers them;
// the sound output's thread (or the window thread) calls supply(). One mutex
// guards everything and is held only to copy frames, never during a read.
class SampleRing final : public FrameSupplier {
public:
    static constexpr int sectorsPerJob = 8;

    explicit SampleRing(std::int64_t capacityFrames = 2 * cd::sampleRate);

    // --- the window thread ---------------------------------------------------

    // Ends the stretch: drops every queued frame; no job is handed out for it
    // and a read in flight for it is dropped. supply() gives nothing until the
    // next start().
    void clear();
    // Begins the stretch [from, to) of the disc `toc` describes (a job stays
    // within one of its tracks). Call it after clear() and the sink's
    // discard(), so that no frame of the old stretch is supplied after the
    // new one begins: the next frame supplied is the stretch's first.
    void start(std::int64_t from, std::int64_t to, std::shared_ptr<const DiscToc> toc);
    // Moves the end of the stretch to `to`, dropping queued frames past it
    // (and a read in flight, which is asked for again). False, with nothing
    // changed, when no stretch is under way or a frame at or past `to` has
    // been supplied already.
    bool setEnd(std::int64_t to);
    // Where a sink whose heard index (AudioSink::heardIndex) is `index`
    // stands: the place it has reached in the stretch, no further than its
    // end (nothing while no stretch is under way), and where the stretch
    // ends: its end point, or where the disc went away.
    struct Heard {
        std::optional<std::int64_t> at;
        std::int64_t end = 0;
    };
    Heard heard(std::int64_t index) const;
    // Which channels supply() leaves on; the others come out as silence.
    void setChannels(Channels channels);
    // hold() returns once no read is in flight and hands out no job until
    // release(): the disc source may then move its door. Both may also come
    // from the thread a door move runs on.
    void hold();
    void release();
    // From now on waitForJob() returns nothing (the reader thread ends).
    void shutdown();

    // --- the reader ----------------------------------------------------------

    struct Job {
        std::uint64_t generation = 0;
        std::int64_t sector = 0; // the first sector to read
        int count = 0;           // sectors; reading fewer is fine
        std::shared_ptr<const DiscToc> toc;
    };
    // The next sectors to read when there is room for them, or nothing. A job
    // handed out is a read in flight until it is delivered.
    std::optional<Job> takeJob();
    // Waits for a job; nothing once shutdown() was called. A reader on a
    // thread of its own waits here: it is woken once the ring has room for a
    // quarter of its frames and then takes jobs until the ring is full, so it
    // wakes a few times a second, not once for every supply.
    std::optional<Job> waitForJob();
    // Hands in the frames read for `job` (interleaved left, right, from the
    // job's first sector on), or, with `discGone`, that the disc could not be
    // read any more: the stretch then ends where it got to. False when the
    // job belongs to a stretch (a generation) gone by: nothing was taken.
    bool deliver(const Job& job, std::span<const std::int16_t> samples, bool discGone);

    // --- the sound output ----------------------------------------------------

    // As FrameSupplier::supply; endOfPlay once the stretch has been supplied
    // to its end (or when there is none).
    Supplied supply(std::span<std::int16_t> out) override;
    // As FrameSupplier::skip: supply() without the copy.
    Supplied skip(std::size_t frames) override;

private:
    // Takes up to `wanted` queued frames, copied into `out` unless it is
    // empty, and says which channels are on.
    struct Taken {
        FrameSupplier::Supplied supplied;
        Channels channels;
    };
    Taken take(std::size_t wanted, std::span<std::int16_t> out);
    bool jobReady() const;
    // For waitForJob(): a job is ready and a refill is under way or due.
    bool refillDue();
    std::int64_t refillRoom() const { return std::max<std::int64_t>(cd::samplesPerSector, capacity_ / 4); }
    Job makeJob();

    mutable std::mutex mutex_;
    std::condition_variable work_; // the reader waits here for a job
    std::condition_variable idle_; // hold() waits here for a read in flight
    std::vector<std::int16_t> samples_;
    std::int64_t capacity_;   // frames
    std::int64_t head_ = 0;   // frame slot of the oldest queued frame
    std::int64_t queued_ = 0; // frames
    std::uint64_t generation_ = 0;
    bool active_ = false;    // a stretch is under way
    std::int64_t write_ = 0; // disc sample of the next frame to queue
    std::int64_t end_ = 0;   // end of the stretch (exclusive)
    bool discGone_ = false;
    std::shared_ptr<const DiscToc> toc_;
    std::int64_t supplied_ = 0;     // supply index of the next frame supplied
    std::int64_t stretchStart_ = 0; // disc sample of the stretch's first frame
    std::int64_t stretchBase_ = 0;  // and its supply index
    bool inFlight_ = false;
    bool refilling_ = false; // waitForJob() hands out jobs until the ring is full
    bool held_ = false;
    bool shutdown_ = false;
    Channels channels_;
};

} // namespace spindl
