#pragma once

#include "drive/audio/AudioSink.h"
#include "platform/Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spindl {

// A sound output that hears nothing: it takes frames from its supplier at
// the pace of a clock, 44.1 kHz, so the heard index is the clock's reading
// of how much has played. It can keep what it took (a capture), so tests can
// tell what was "heard".
//
// Time a supplier cannot fill (nothing ready, or the end of a play) passes as
// silence, which is not counted as heard.
//
// It can behave like a sound server's output, for tests in simulated time: a
// latency (frames are taken that long before they are heard, and a discard
// drops them), a pause that the heard index takes up only a while later, a
// start that fails, and a loss.
class SilentSink final : public AudioSink {
public:
    enum class Pacing {
        // Plays up to the clock's now whenever one of its methods is called,
        // on the calling thread. For simulated time: no thread, deterministic.
        onDemand,
        // Besides, a thread of its own plays up to now every second while
        // unpaused, so the heard position keeps real time while nobody asks
        // and a read-ahead ring keeps being drained. For a real clock.
        ownThread,
    };

    struct Options {
        Pacing pacing = Pacing::onDemand;
        // From the moment a frame is taken to the moment it is heard.
        Milliseconds latency{0};
        // After setPaused(true), heardIndex() keeps saying what it said last
        // for this long, then settles on the first frame not heard.
        Milliseconds pauseConfirmation{0};
        // Not empty: start() fails with this as lastError().
        std::string startError;
    };

    explicit SilentSink(Clock& clock, Pacing pacing = Pacing::onDemand);
    SilentSink(Clock& clock, Options options);
    ~SilentSink() override;
    SilentSink(const SilentSink&) = delete;
    SilentSink& operator=(const SilentSink&) = delete;

    bool start(FrameSupplier& supplier) override;
    void setPaused(bool paused) override;
    void discard() override;
    std::int64_t heardIndex() override;
    std::string lastError() const override;
    void onLoss(LossHandler handler) override;

    // As setPaused(false), as if it had been called at `since` (no later
    // than now): the time from then on has played already.
    void resumeSince(Milliseconds since);

    // The output is lost, as a sound server's is when it goes away: the loss
    // handler is told, and from now on the sink does nothing.
    void lose(const std::string& why);

    // From now on keeps every frame taken (interleaved left, right).
    void capture(bool on);
    // The frames kept up to now.
    std::vector<std::int16_t> captured();

    // For tests of the own thread: waits (real time, at most `bound`) until
    // the heard index reaches `index`; true when it did.
    bool waitUntilHeard(std::int64_t index, std::chrono::milliseconds bound);

private:
    void playUpToNow();
    void take(std::int64_t upTo);
    void resume(Milliseconds since);

    // Frames taken and not yet heard: `frames` of them from timeline
    // position `at` on.
    struct Queued {
        std::int64_t at;
        std::int64_t frames;
    };

    Clock& clock_;
    const Options options_;
    const std::int64_t latencyFrames_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the own thread waits here
    std::condition_variable progress_; // waitUntilHeard waits here
    FrameSupplier* supplier_ = nullptr;
    LossHandler lossHandler_;
    std::string error_;
    bool paused_ = true;
    bool lost_ = false;
    bool stopping_ = false;
    Milliseconds resumedAt_{0};
    Milliseconds pausedAt_{0};
    std::int64_t timelineAtResume_ = 0; // samples of time played, heard or silent, at resumedAt_
    std::int64_t timeline_ = 0;
    std::int64_t takenTo_ = 0; // timeline position up to which frames were taken
    std::deque<Queued> queued_;
    std::int64_t heard_ = 0;
    std::int64_t lastSaid_ = 0; // what heardIndex() said last
    std::int64_t saidAtPause_ = 0;
    bool capturing_ = false;
    std::vector<std::int16_t> captured_;
    std::vector<std::int16_t> scratch_;
    std::thread thread_;
};

} // namespace spindl
