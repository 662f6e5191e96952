// Simulated time holds any request without overflowing: it stops at the
// clock's latest time.
#include "bindings/headless/HeadlessToolkit.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace spindl {
namespace {

constexpr Milliseconds longest = Milliseconds::max();

TEST(SimulatedTime, StopsAtItsLatestTime)
{
    SimulatedClock clock;
    clock.advanceBy(Milliseconds(5));
    EXPECT_EQ(clock.after(Milliseconds(-5)), Milliseconds(0));
    // The clock stands at 5, so a plain sum with the longest wait would overflow; the result has
    // to be capped instead.
    EXPECT_EQ(clock.after(longest), SimulatedClock::latest);

    clock.advanceBy(longest);
    EXPECT_EQ(clock.now(), SimulatedClock::latest);
    // From the latest time, a relative advance, a sleep and an absolute advance must all leave the
    // clock where it is.
    clock.advanceBy(longest);
    clock.sleepFor(Milliseconds(1));
    clock.advanceTo(longest);
    EXPECT_EQ(clock.now(), SimulatedClock::latest);
    EXPECT_EQ(clock.after(Milliseconds(1)), SimulatedClock::latest);
}

TEST(SimulatedTime, TheToolkitHoldsTheLongestWaits)
{
    SimulatedClock clock;
    HeadlessToolkit toolkit(clock);
    int ran = 0;
    toolkit.advance(Milliseconds(10));
    toolkit.at(longest, [&] { ++ran; });
    toolkit.advance(longest);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(clock.now(), SimulatedClock::latest);

    // No time is left to pass here, yet the callback must still run, and once only across both
    // calls: ran goes from 1 to 2.
    toolkit.at(longest, [&] { ++ran; });
    toolkit.doEventsFor(longest);
    toolkit.advance(longest);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(clock.now(), SimulatedClock::latest);
}

} // namespace
} // namespace spindl
