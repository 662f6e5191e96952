#include "drive/audio/PulseSink.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <span>

namespace spindl {

namespace {

constexpr std::size_t frameBytes = 4; // 16-bit stereo
constexpr pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, 44100, 2};

// 50 ms from a written frame to the ear: with PA_STREAM_ADJUST_LATENCY this
// is the whole latency, which the server splits between the device's buffer
// and the stream's queue (PulseAudio 16 makes it a 12.5 ms device buffer, a
// 37.5 ms queue refilled in requests of 12.5 ms, 25 ms of prebuffer). Short,
// so that a seek is heard at once and the heard position needs no guessing;
// long enough that a busy machine does not starve the device. A pause is
// heard at once whatever the latency: corking rewinds the device where it
// can. The server picks the request size and prebuffer that go with it;
// maxlength stays the server's, as nothing is written beyond what it asks for.
constexpr pa_usec_t targetLatencyUsec = 50'000;

// How long start() waits for a server that accepted the connection but does
// not answer.
constexpr pa_usec_t startBoundUsec = 2'000'000;
constexpr const char* startTimeoutText = "no answer within 2 s";

// While written frames are still to be heard and the server asks for none
// (the tail of a play, a supplier that has nothing yet), the sound thread
// asks for a report and for frames this often.
constexpr pa_usec_t tickUsec = 20'000;
// After a write the server's next request is due within its request size
// (12.5 ms); the tick waits longer, so steady playback never needs it.
constexpr pa_usec_t afterWriteUsec = 30'000;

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
    if (operation != nullptr)
        pa_operation_unref(operation);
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
    if (context_ == nullptr || pa_threaded_mainloop_start(mainloop_) < 0) {
        error_ = "no sound server: the sound thread cannot be started";
        close();
        return false;
    }
    pa_context_set_state_callback(context_, &PulseSink::onContextState, this);

    bool started = false;
    {
        LoopLock lock(mainloop_);
        starting_ = true;
        timer_ = pa_context_rttime_new(context_, pa_rtclock_now() + startBoundUsec, &PulseSink::onTick, this);
        if (timer_ != nullptr && pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            while (!contextSettled())
                pa_threaded_mainloop_wait(mainloop_);
        }
        if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
            error_ = std::string("no sound server: ") +
                     (startTimedOut_ ? startTimeoutText : pa_strerror(pa_context_errno(context_)));
        } else {
            started = openStream();
        }
        starting_ = false;
        if (started) {
            ready_ = true;
            scheduleTick(0); // the first frames, on the sound thread
        }
    }
    if (!started)
        close();
    return started;
}

bool PulseSink::openStream()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    stream_ = pa_stream_new_with_proplist(context_, "SPINDL", &sampleSpec, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr) {
        error_ = std::string("sound stream refused: ") + pa_strerror(pa_context_errno(context_));
        return false;
    }
    pa_stream_set_state_callback(stream_, &PulseSink::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseSink::onWritable, this);

    pa_buffer_attr wanted;
    wanted.maxlength = static_cast<std::uint32_t>(-1);
    wanted.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(targetLatencyUsec, &sampleSpec));
    wanted.prebuf = static_cast<std::uint32_t>(-1);
    wanted.minreq = static_cast<std::uint32_t>(-1);
    wanted.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &wanted, flags, nullptr, nullptr) >= 0) {
        while (!streamSettled())
            pa_threaded_mainloop_wait(mainloop_);
    }
    if (pa_stream_get_state(stream_) == PA_STREAM_READY)
        return true;
    error_ = startTimedOut_ ? std::string("no sound server: ") + startTimeoutText
                            : std::string("sound stream refused: ") + pa_strerror(pa_context_errno(context_));
    return false;
}

bool PulseSink::contextSettled() const
{
    const pa_context_state_t state = pa_context_get_state(context_);
    return startTimedOut_ || state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

bool PulseSink::streamSettled() const
{
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    return startTimedOut_ || state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
}

bool PulseSink::usable() const
{
    return ready_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulseSink::setPaused(bool paused)
{
    if (mainloop_ == nullptr)
        return;
    LoopLock lock(mainloop_);
    if (!usable())
        return;
    if (paused != paused_) {
        paused_ = paused;
        ledger_.hold(paused);
        release(pa_stream_cork(stream_, paused ? 1 : 0, paused ? &PulseSink::onCorked : nullptr, this));
    }
    if (paused) {
        pa_context_rttime_restart(context_, timer_, PA_USEC_INVALID);
        return;
    }
    // Even when already playing: a play that goes on past an end of play
    // brings more frames.
    pull_ = true;
    scheduleTick(0);
}

void PulseSink::discard()
{
    if (mainloop_ == nullptr)
        return;
    LoopLock lock(mainloop_);
    if (!usable())
        return;
    ledger_.discard();
    // The flush drops the queue at once, even if the supplier has nothing
    // yet; the next write goes where the server reads then.
    release(pa_stream_flush(stream_, nullptr, nullptr));
    seekOnRead_ = true;
    pull_ = true;
    scheduleTick(0);
}

std::int64_t PulseSink::heardIndex()
{
    if (mainloop_ == nullptr)
        return 0;
    LoopLock lock(mainloop_);
    return ledger_.heardIndex();
}

void PulseSink::fill()
{
    if (!usable() || !pull_)
        return;
    starved_ = false;
    for (;;) {
        const std::size_t writable = pa_stream_writable_size(stream_);
        if (writable == static_cast<std::size_t>(-1))
            return;
        const std::size_t wanted = std::min(writable / frameBytes, chunkFrames);
        if (wanted == 0)
            return;
        const FrameSupplier::Supplied got = supplier_->supply(std::span(chunk_).first(wanted * 2));
        const std::size_t frames = std::min(got.frames, wanted);
        if (frames > 0) {
            const pa_seek_mode_t seek = seekOnRead_ ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
            if (pa_stream_write(stream_, chunk_.data(), frames * frameBytes, nullptr, 0, seek) < 0)
                return;
            seekOnRead_ = false;
            ledger_.wrote(static_cast<std::int64_t>(frames));
        }
        if (got.endOfPlay) {
            // The last frames may be fewer than the prebuffer: start them
            // anyway (the server keeps this through a cork).
            pull_ = false;
            release(pa_stream_trigger(stream_, nullptr, nullptr));
            return;
        }
        if (frames < wanted) {
            starved_ = true;
            return;
        }
    }
}

void PulseSink::requestTiming()
{
    if (timingInFlight_ || !usable())
        return;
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
    if (starting_) {
        startTimedOut_ = true;
        pa_threaded_mainloop_signal(mainloop_, 0);
        return;
    }
    if (!usable())
        return;
    fill();
    if (paused_)
        return;
    const bool tailPlaying = !ledger_.allHeard();
    if (tailPlaying)
        requestTiming();
    if (tailPlaying || (pull_ && starved_))
        scheduleTick(tickUsec);
}

void PulseSink::onContextState(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseSink*>(self)->mainloop_, 0);
}

void PulseSink::onStreamState(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseSink*>(self)->mainloop_, 0);
}

void PulseSink::onWritable(pa_stream*, std::size_t, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    if (!sink->ready_)
        return; // the first tick after start() fills
    sink->fill();
    sink->requestTiming();
    if (!sink->paused_)
        sink->scheduleTick(afterWriteUsec);
}

void PulseSink::onTiming(pa_stream* stream, int success, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    sink->timingInFlight_ = false;
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (success != 0 && info != nullptr)
        sink->ledger_.report(timingOf(*info));
}

void PulseSink::onCorked(pa_stream* stream, int success, void* self)
{
    if (success == 0 || !static_cast<PulseSink*>(self)->paused_)
        return;
    release(pa_stream_update_timing_info(stream, &PulseSink::onTimingWhilePaused, self));
}

void PulseSink::onTimingWhilePaused(pa_stream* stream, int success, void* self)
{
    auto* sink = static_cast<PulseSink*>(self);
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    // A resume since then takes its own reports.
    if (success == 0 || info == nullptr || !sink->paused_)
        return;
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
    if (mainloop_ == nullptr)
        return;
    pa_threaded_mainloop_stop(mainloop_);
    if (timer_ != nullptr)
        pa_threaded_mainloop_get_api(mainloop_)->time_free(timer_);
    if (stream_ != nullptr) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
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
    ready_ = false;
}

} // namespace spindl
