#pragma once

#include "platform/Clock.h"
#include "drive/audio/AudioSink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace spindl {

// A sound output that hears nothing: it takes frames from its supplier at
// the pace of a clock, 44.1 kHz, with no latency, so the heard index is the
// clock's reading of how much has played. It can keep what it took (a
// capture), so tests can tell what was "heard".
//
// Time a supplier cannot fill (nothing ready, or the end of a play) passes as
// silence, which is not counted as heard.
class SilentSink final : public AudioSink {
public:
    enum class Pacing {
        // Plays up to the clock's now whenever one of its methods is called,
        // on the calling thread. For simulated time: no thread, deterministic.
        onDemand,
        // Besides, a thread of its own plays up to now every 250 ms while
        // unpaused, so the heard position keeps real time while nobody asks
        // and a read-ahead ring keeps being drained. For a real clock.
        ownThread,
    };

    explicit SilentSink(Clock& clock, Pacing pacing = Pacing::onDemand);
    ~SilentSink() override;
    SilentSink(const SilentSink&) = delete;
    SilentSink& operator=(const SilentSink&) = delete;

    bool start(FrameSupplier& supplier) override;
    void setPaused(bool paused) override;
    void discard() override;
    std::int64_t heardIndex() override;

    // From now on keeps every frame heard (interleaved left, right).
    void capture(bool on);
    // The frames kept up to now.
    std::vector<std::int16_t> captured();

    // For tests of the own thread: waits (real time, at most `bound`) until
    // the heard index reaches `index`; true when it did.
    bool waitUntilHeard(std::int64_t index, std::chrono::milliseconds bound);

private:
    void playUpToNow();

    Clock& clock_;
    const Pacing pacing_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the own thread waits here
    std::condition_variable progress_; // waitUntilHeard waits here
    FrameSupplier* supplier_ = nullptr;
    bool paused_ = true;
    bool stopping_ = false;
    Milliseconds resumedAt_{0};
    std::int64_t timelineAtResume_ = 0; // samples of time played, heard or silent, at resumedAt_
    std::int64_t timeline_ = 0;
    std::int64_t heard_ = 0;
    bool capturing_ = false;
    std::vector<std::int16_t> captured_;
    std::vector<std::int16_t> scratch_;
    std::thread thread_;
};

} // namespace spindl
