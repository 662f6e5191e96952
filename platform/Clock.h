#pragma once

#include <chrono>

namespace spindl {

using Milliseconds = std::chrono::milliseconds;

// A monotonic clock. The player and the virtual drive read time only through
// this interface, so tests can run on simulated time.
class Clock {
public:
    virtual ~Clock() = default;

    // Time since an arbitrary origin; never goes backwards.
    virtual Milliseconds now() const = 0;

    // Lets `duration` pass without handling any window events. A real clock
    // sleeps; a simulated clock just moves on.
    virtual void sleepFor(Milliseconds duration) = 0;
};

// The machine's steady clock, for real runs.
class SteadyClock final : public Clock {
public:
    Milliseconds now() const override;
    void sleepFor(Milliseconds duration) override;

private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

// Time that moves only when told to: by advanceTo/advanceBy from the headless
// toolkit, or by sleepFor when a device call costs time.
class SimulatedClock final : public Clock {
public:
    Milliseconds now() const override { return now_; }
    void sleepFor(Milliseconds duration) override { advanceBy(duration); }

    void advanceBy(Milliseconds duration)
    {
        if (duration.count() > 0) now_ += duration;
    }
    // Moves to `time` if it lies ahead; never goes back.
    void advanceTo(Milliseconds time)
    {
        if (time > now_) now_ = time;
    }

private:
    Milliseconds now_{0};
};

} // namespace spindl
