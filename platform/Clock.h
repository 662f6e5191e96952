#pragma once

#include <algorithm>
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
// toolkit, or by sleepFor when a device call costs time. It stops at
// `latest`, so no request, however large, makes it overflow.
class SimulatedClock final : public Clock {
public:
    // The latest time the clock shows. It lies far below the largest
    // Milliseconds value, so a caller may add any duration up to `latest`
    // to now() without overflowing.
    static constexpr Milliseconds latest{Milliseconds::max().count() / 2};

    Milliseconds now() const override { return now_; }
    void sleepFor(Milliseconds duration) override { advanceBy(duration); }

    // Moves on by `duration` if it is positive, at most to `latest`.
    void advanceBy(Milliseconds duration) { advanceTo(after(duration)); }
    // Moves to `time` if it lies ahead, at most to `latest`; never goes back.
    void advanceTo(Milliseconds time)
    {
        if (time > now_) now_ = std::min(time, latest);
    }
    // The time `duration` from now, held at `latest`.
    Milliseconds after(Milliseconds duration) const { return duration > latest - now_ ? latest : now_ + duration; }

private:
    Milliseconds now_{0};
};

} // namespace spindl
