#include "drive/audio/PulseSink.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <span>
#include <utility>

namespace spindl {

namespace {

constexpr std::size_t frameBytes = 4; // 16-bit stereo
constexpr pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, 44100, 2};

// The stream's buffer: 2 s from a written frame to the ear, with no latency
// adjustment, so the server keeps what lies beyond twice the smallest
// request (1.5 s) in the device's buffer and asks for frames as the device
// takes them, in pieces of about a second or more. Long, so that neither the
// server nor the sound thread wakes more than a few times a second and a
// busy machine never starves the device; the responses stay short all the
// same, because corking and flushing rewind the device: a pause is heard at
// once, and a jump corks, flushes and starts the new frames at once. The
// playback starts once 40 ms are queued, so that a jump needs only the
// first frames the reader has.
constexpr pa_usec_t bufferUsec = 2'000'000;
constexpr pa_usec_t requestUsec = 250'000;
constexpr pa_usec_t prebufferUsec = 40'000;

// How long start() waits for a server that accepted the connection but does
// not answer.
constexpr pa_usec_t startBoundUsec = 2'000'000;
constexpr const char* startTimeoutText = "no answer within 2 s";

// When the supplier had fewer frames than the server asked for, the sound
// thread asks again this often; right after a jump, while nothing of the new
// place has come yet, every 5 ms, so that the jump is heard at once.
constexpr pa_usec_t refillUsec = 50'000;
constexpr pa_usec_t jumpRefillUsec = 5'000;
// A report of the server is asked for only when the heard index is read and
// the last report is older than this; in between it is carried on by the
// local clock (a sound card's clock and the machine's part by well under a
// millisecond in 2 s), and afresh after every pause, jump, underrun or
// suspension.
constexpr pa_usec_t staleUsec = 2'000'000;

constexpr std::size_t chunkFrames = 4096;

class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

void release(pa_operation* operation)
{
    if (operation != nullptr) pa_operation_unref(operation);
}

std::int64_t framesOf(std::int64_t bytes)
{
    return bytes / static_cast<std::int64_t>(frameBytes);
}

StreamTiming timingOf(const pa_timing_info& info)
{
    StreamTiming timing;
    timing.readIndex = framesOf(info.read_index);
    timing.readIndexValid = info.read_index_corrupt == 0;
    timing.writeIndex = framesOf(info.write_index);
    timing.writeIndexValid = info.write_index_corrupt == 0;
    timing.deviceLatency = static_cast<std::int64_t>((info.sink_usec * sampleSpec.rate + 500'000) / 1'000'000);
    // A server that has never run the stream dry may report -1 here: "for ever".
    timing.sinceUnderrun = info.since_underrun < 0 ? INT64_MAX : framesOf(info.since_underrun);
    timing.playing = info.playing != 0;
    return timing;
}

} // namespace

PulseSink::~PulseSink()
{
    close();
}

bool PulseSink::start(FrameSupplier& supplier)
{
    if (mainloop_ != nullptr) {
        error_ = "the sound output is already started";
        return false;
    }
    supplier_ = &supplier;
    chunk_.assign(chunkFrames * 2, 0);

    mainloop_ = pa_threaded_mainloop_new();
    if (mainloop_ == nullptr) {
        error_ = "no sound server: the sound thread cannot be made";
        return false;
    }
    pa_threaded_mainloop_set_name(mainloop_, "spindl-sound");
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "SPINDL");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop_), "SPINDL", properties);
    pa_proplist_free(properties);
    if (context_ == nullptr) {
        error_ = "no sound server: the sound thread cannot be started";
        close();
        return false;
    }
    // Before the loop runs, so that no change of state goes unseen.
    pa_context_set_state_callback(context_, &PulseSink::onContextState, this);
    if (pa_threaded_mainloop_start(mainloop_) < 0) {
        error_ = "no sound server: the sound thread cannot be started";
        close();
        return false;
    }

    bool started = false;
    {
        LoopLock lock(mainloop_);
        phase_ = Phase::starting;
        timer_ = pa_context_rttime_new(context_, pa_rtclock_now() + startBoundUsec, &PulseSink::onTick, this);
        if (timer_ != nullptr && pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            while (!contextSettled()) pa_threaded_mainloop_wait(mainloop_);
        }
        if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
            error_ = std::string("no sound server: ") +
                     (phase_ == Phase::timedOut ? startTimeoutText : pa_strerror(pa_context_errno(context_)));
        } else {
            started = openStream();
        }
        phase_ = started ? Phase::ready : Phase::closed;
        if (started) scheduleTick(0); // the first frames, on the sound thread
    }
    if (!started) close();
    return started;
}

void PulseSink::setTitle(const std::string& title)
{
    if (mainloop_ == nullptr) {
        title_ = title.empty() ? "SPINDL" : title;
        return;
    }
    LoopLock lock(mainloop_);
    title_ = title.empty() ? "SPINDL" : title;
    if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) {
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, title_.c_str());
        if (pa_operation* done = pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, properties, nullptr, nullptr))
            pa_operation_unref(done);
        pa_proplist_free(properties);
    }
}

bool PulseSink::openStream()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    stream_ = pa_stream_new_with_proplist(context_, title_.c_str(), &sampleSpec, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr) {
        error_ = std::string("sound stream refused: ") + pa_strerror(pa_context_errno(context_));
        return false;
    }
    pa_stream_set_state_callback(stream_, &PulseSink::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseSink::onWritable, this);
    // Where the stream stops or starts playing by itself, the heard index
    // must not be carried on from the last report: a fresh one is asked for.
    pa_stream_set_suspended_callback(stream_, &PulseSink::onPlayingChanged, this);
    pa_stream_set_underflow_callback(stream_, &PulseSink::onPlayingChanged, this);
    pa_stream_set_started_callback(stream_, &PulseSink::onPlayingChanged, this);

    pa_buffer_attr wanted;
    wanted.maxlength = static_cast<std::uint32_t>(-1);
    wanted.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(bufferUsec, &sampleSpec));
    wanted.prebuf = static_cast<std::uint32_t>(pa_usec_to_bytes(prebufferUsec, &sampleSpec));
    wanted.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(requestUsec, &sampleSpec));
    wanted.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream_, nullptr, &wanted, flags, nullptr, nullptr) >= 0) {
        while (!streamSettled()) pa_threaded_mainloop_wait(mainloop_);
    }
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) return true;
    error_ = phase_ == Phase::timedOut
                 ? std::string("no sound server: ") + startTimeoutText
                 : std::string("sound stream refused: ") + pa_strerror(pa_context_errno(context_));
    return false;
}

bool PulseSink::contextSettled() const
{
    const pa_context_state_t state = pa_context_get_state(context_);
    return phase_ == Phase::timedOut || state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

bool PulseSink::streamSettled() const
{
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    return phase_ == Phase::timedOut || state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
}

bool PulseSink::usable() const
{
    return phase_ == Phase::ready && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulseSink::cork(bool corked, void (*done)(pa_stream*, int, void*))
{
    release(pa_stream_cork(stream_, corked ? 1 : 0, done, this));
}

std::string PulseSink::lastError() const
{
    if (mainloop_ == nullptr) return error_;
    LoopLock lock(mainloop_);
    return error_;
}

void PulseSink::setPaused(bool paused)
{
    if (mainloop_ == nullptr) return;
    LoopLock lock(mainloop_);
    if (!usable()) return;
    if (paused != paused_) {
        settle();
        paused_ = paused;
        ledger_.hold(paused);
        report_.reset();
        if (paused)
            cork(true, &PulseSink::onCorked);
        else if (jump_ == Jump::none)
            cork(false, nullptr); // in a jump, its first frames uncork it
    }
    if (paused) {
        pa_context_rttime_restart(context_, timer_, PA_USEC_INVALID);
        return;
    }
    // Even when already playing: a play that goes on past an end of play
    // brings more frames.
    supply_ = Supply::flowing;
    scheduleTick(0);
}

void PulseSink::discard()
{
    if (mainloop_ == nullptr) return;
    LoopLock lock(mainloop_);
    if (!usable()) return;
    ledger_.discard();
    report_.reset();
    // Corked first, so that nothing of the old place is heard between the
    // flush and the first new frames, which uncork it again (while paused,
    // the pause's cork holds). The flush drops the queue at once, even if the
    // supplier has nothing yet; nothing is written until the server has
    // confirmed it, so that the new frames are uncorked only once the device
    // has dropped the old place's, and the next write goes where the server
    // reads then.
    if (!paused_ && jump_ == Jump::none) cork(true, nullptr);
    pa_operation* flush = pa_stream_flush(stream_, &PulseSink::onFlushed, this);
    jump_ = Jump::flushing;
    flushesInFlight_ += flush != nullptr ? 1 : 0;
    release(flush);
    supply_ = Supply::flowing;
    if (flushesInFlight_ == 0) flushed();
}

void PulseSink::flushed()
{
    jump_ = Jump::pending;
    scheduleTick(0);
}

std::int64_t PulseSink::heardIndex()
{
    if (mainloop_ == nullptr) return 0;
    LoopLock lock(mainloop_);
    settle();
    return lastHeard_;
}

void PulseSink::settle()
{
    std::int64_t heard = ledger_.heardIndex();
    if (usable() && !paused_) {
        const pa_usec_t now = pa_rtclock_now();
        if (!report_ || now - report_->at >= staleUsec) requestTiming();
        // Carried on from the last report while the stream plays.
        if (report_ && report_->playing) {
            const auto since = static_cast<std::int64_t>((now - report_->at) * sampleSpec.rate / 1'000'000);
            heard = std::min(ledger_.supplied(), std::max(heard, report_->heard + since));
        }
    }
    lastHeard_ = std::max(lastHeard_, heard);
}

void PulseSink::fill()
{
    if (!usable() || supply_ == Supply::ended || jump_ == Jump::flushing) return;
    supply_ = Supply::flowing;
    for (;;) {
        const std::size_t writable = pa_stream_writable_size(stream_);
        if (writable == static_cast<std::size_t>(-1)) return;
        const std::size_t wanted = std::min(writable / frameBytes, chunkFrames);
        if (wanted == 0) return;
        const FrameSupplier::Supplied got = supplier_->supply(std::span(chunk_).first(wanted * 2));
        const std::size_t frames = std::min(got.frames, wanted);
        if (frames > 0) {
            const pa_seek_mode_t seek = jump_ == Jump::none ? PA_SEEK_RELATIVE : PA_SEEK_RELATIVE_ON_READ;
            if (pa_stream_write(stream_, chunk_.data(), frames * frameBytes, nullptr, 0, seek) < 0) return;
            ledger_.wrote(static_cast<std::int64_t>(frames));
            if (std::exchange(jump_, Jump::none) != Jump::none && !paused_) cork(false, nullptr);
        }
        if (got.endOfPlay) {
            // The last frames may be fewer than the prebuffer: start them
            // anyway (the server keeps this through a cork).
            supply_ = Supply::ended;
            release(pa_stream_trigger(stream_, nullptr, nullptr));
            return;
        }
        if (frames < wanted) {
            supply_ = Supply::starved;
            return;
        }
    }
}

void PulseSink::requestTiming()
{
    if (timingInFlight_ || !usable()) return;
    pa_operation* operation = pa_stream_update_timing_info(stream_, &PulseSink::onTiming, this);
    timingInFlight_ = operation != nullptr;
    release(operation);
}

void PulseSink::scheduleTick(std::uint64_t delayUsec)
{
    pa_context_rttime_restart(context_, timer_, pa_rtclock_now() + delayUsec);
}

void PulseSink::tick()
{
    if (phase_ == Phase::starting) {
        phase_ = Phase::timedOut;
        pa_threaded_mainloop_signal(mainloop_, 0);
        return;
    }
    refill();
}

void PulseSink::refill()
{
    fill();
    // Only a supplier that had too little brings the thread back before the
    // server's next request.
    if (usable() && !paused_ && supply_ == Supply::starved)
        scheduleTick(jump_ == Jump::none ? refillUsec : jumpRefillUsec);
}

void PulseSink::noticeLoss()
{
    if (phase_ != Phase::ready) return;
    const bool contextGood = PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
    const bool streamGood = stream_ != nullptr && PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
    if (contextGood && streamGood) return;
    phase_ = Phase::lost;
    settle();
    const int error = pa_context_errno(context_);
    error_ = std::string("the sound server ") + (contextGood ? "ended the stream" : "went away") +
             (error != 0 ? std::string(": ") + pa_strerror(error) : std::string());
    pa_context_rttime_restart(context_, timer_, PA_USEC_INVALID);
    if (lossHandler_) lossHandler_();
}

void PulseSink::onContextState(pa_context*, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    sink->noticeLoss();
    pa_threaded_mainloop_signal(sink->mainloop_, 0);
}

void PulseSink::onStreamState(pa_stream*, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    sink->noticeLoss();
    pa_threaded_mainloop_signal(sink->mainloop_, 0);
}

void PulseSink::onWritable(pa_stream*, std::size_t, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    if (sink->phase_ != Phase::ready) return; // the first tick after start() fills
    sink->refill();
}

void PulseSink::onPlayingChanged(pa_stream*, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    sink->settle();
    sink->report_.reset();
    sink->requestTiming();
}

void PulseSink::onTiming(pa_stream* stream, int success, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    sink->timingInFlight_ = false;
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (success == 0 || info == nullptr) return;
    const StreamTiming timing = timingOf(*info);
    if (sink->ledger_.report(timing) && !sink->paused_) {
        sink->report_ = Report{pa_rtclock_now(), sink->ledger_.heardIndex(), timing.playing};
    }
}

void PulseSink::onFlushed(pa_stream*, int, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    if (--sink->flushesInFlight_ == 0 && sink->jump_ == Jump::flushing) sink->flushed();
}

void PulseSink::onCorked(pa_stream* stream, int success, void* self)
{
    if (success == 0 || !static_cast<PulseSink*>(self)->paused_) return;
    release(pa_stream_update_timing_info(stream, &PulseSink::onTimingWhilePaused, self));
}

void PulseSink::onTimingWhilePaused(pa_stream* stream, int success, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    // A resume since then takes its own reports.
    if (success == 0 || info == nullptr || !sink->paused_) return;
    sink->ledger_.hold(false);
    sink->ledger_.report(timingOf(*info));
    sink->ledger_.hold(true);
}

void PulseSink::onTick(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    static_cast<PulseSink*>(self)->tick();
}

void PulseSink::close()
{
    if (mainloop_ == nullptr) return;
    pa_threaded_mainloop_stop(mainloop_);
    if (timer_ != nullptr) pa_threaded_mainloop_get_api(mainloop_)->time_free(timer_);
    if (stream_ != nullptr) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_set_started_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
    context_ = nullptr;
    stream_ = nullptr;
    timer_ = nullptr;
    phase_ = Phase::closed;
}

} // namespace spindl
