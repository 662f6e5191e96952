#pragma once

#include "drive/audio/AudioSink.h"
#include "drive/audio/PlaybackLedger.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct pa_context;
struct pa_mainloop_api;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct timeval;

namespace spindl {

// The sound output through a PulseAudio server (or PipeWire's PulseAudio
// service): one playback stream named "SPINDL", 16-bit stereo at 44.1 kHz,
// run by the client library's own thread ("spindl-sound"), which pulls the
// frames from the supplier when the server asks for them.
//
// The heard index comes from the server's reports on the stream (its read
// index less what the device still holds). A report is asked for only when
// the heard index is read and the last one is more than 2 s old; in
// between, while the stream plays, the heard index is carried on from the
// last report by the local clock (never past the frames written). The sound
// thread wakes when the server asks for frames (about once a second while
// playing), or every 50 ms while the supplier has fewer than asked for (5 ms
// right after a jump, until its first frames come).
//
// After the supplier says endOfPlay the sink asks it for frames again only
// after discard() or setPaused(false) (also when not paused), so an ended
// play costs nothing.
//
// A stream that fails or is killed, or a server that goes away, is noticed
// at once on the sound thread: the loss handler is told, lastError() says
// what happened, and the sink does nothing more. A suspended device is no
// loss: the stream waits, and so does the heard index.
//
// Every method locks the client library's loop for a moment and never waits
// for the server, except start().
class PulseSink final : public AudioSink {
public:
    PulseSink() = default;
    ~PulseSink() override;
    PulseSink(const PulseSink&) = delete;
    PulseSink& operator=(const PulseSink&) = delete;

    // Connects to the server named by PULSE_SERVER or the client
    // configuration (never starting one) and opens the stream, corked. Waits
    // for the server at most about 2 s; a refused connection fails at once.
    // Prints nothing. Call once.
    bool start(FrameSupplier& supplier) override;
    void setPaused(bool paused) override;
    void discard() override;
    std::int64_t heardIndex() override;
    std::string lastError() const override;
    void onLoss(LossHandler handler) override { lossHandler_ = std::move(handler); }
    void setTitle(const std::string& title) override;

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onTiming(pa_stream* stream, int success, void* self);
    // Suspended or resumed, run dry or started again.
    static void onPlayingChanged(pa_stream* stream, void* self);
    // Once a pause has reached the server, one report settles the heard
    // index on the last frame that went to the device.
    static void onCorked(pa_stream* stream, int success, void* self);
    static void onTimingWhilePaused(pa_stream* stream, int success, void* self);
    static void onFlushed(pa_stream* stream, int success, void* self);
    static void onTick(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    // Each runs on the sound thread or with its lock held.
    bool contextSettled() const;
    bool streamSettled() const;
    bool openStream();
    bool usable() const;
    void cork(bool corked, void (*done)(pa_stream*, int, void*));
    // The server has confirmed every flush: the new frames may go.
    void flushed();
    void fill();
    void refill();
    void requestTiming();
    // Brings lastHeard_ up to date (and asks for a report when the last is stale).
    void settle();
    void scheduleTick(std::uint64_t delayUsec);
    void tick();
    void noticeLoss();

    // Stops the sound thread and frees everything; without the lock.
    void close();

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* timer_ = nullptr;
    FrameSupplier* supplier_ = nullptr;
    LossHandler lossHandler_;
    std::string error_;            // guarded by the loop's lock once started
    std::string title_ = "SPINDL"; // the stream's media name; guarded as error_

    // Where the sink stands with the server. Guarded by the loop's lock once
    // started.
    enum class Phase {
        closed,   // not started, or closed
        starting, // start() waits for the server
        timedOut, // start() waited too long: it gives up
        ready,    // the stream plays or is corked
        lost,     // the stream or the server is gone for good
    };
    // Where a discard() has got to. Until it is done the stream stays
    // corked: by the jump, or by the pause.
    enum class Jump {
        none,
        flushing, // the flush is not confirmed yet: nothing is written
        pending,  // the next write lands at the server's read position and uncorks
    };
    // What the supplier gave last.
    enum class Supply {
        flowing, // what was asked for
        starved, // fewer frames than the server asked for: asked again soon
        ended,   // the end of play: not asked again until the next resume or discard
    };
    // The last report of the server while playing, from which the heard
    // index is carried on by the local clock.
    struct Report {
        std::uint64_t at = 0;   // local time it came
        std::int64_t heard = 0; // the heard index it gave
        bool playing = false;   // the stream was playing: the index moves on
    };

    // Guarded by the loop's lock.
    Phase phase_ = Phase::closed;
    Jump jump_ = Jump::none;
    int flushesInFlight_ = 0;
    Supply supply_ = Supply::flowing;
    bool paused_ = true;
    bool timingInFlight_ = false;
    std::optional<Report> report_;
    PlaybackLedger ledger_;
    std::vector<std::int16_t> chunk_;
    std::int64_t lastHeard_ = 0; // what heardIndex() last said
};

} // namespace spindl
