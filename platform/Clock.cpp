/*
 * Counts whole milliseconds from the clock's construction and sleeps on the calling thread; zero
 * or negative durations return immediately.
 */
#include "platform/Clock.h"

#include <thread>

namespace spindl {

Milliseconds SteadyClock::now() const
{
    return std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - origin_);
}

void SteadyClock::sleepFor(Milliseconds duration)
{
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

} // namespace spindl
