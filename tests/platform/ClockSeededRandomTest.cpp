/*
 * Reseeds a ClockSeededRandom before each of 200 draws from a clock frozen at one reading, and
 * checks that every draw stays in [0, 1) and none repeats.
 */
#include "platform/RandomSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace spindl {
namespace {

TEST(ClockSeededRandom, SuccessiveDrawsDifferWhenTheClockReadsTheSameEveryTime)
{
    int seedReads = 0;
    ClockSeededRandom random([&] {
        ++seedReads;
        return std::uint64_t{1234567};
    });
    std::set<double> seen;
    for (int draw = 0; draw < 200; ++draw) {
        random.randomize();
        const double r = random.next();
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
        seen.insert(r);
    }
    EXPECT_EQ(seedReads, 200);
    // The set drops duplicates, so one repeated draw would leave 199.
    EXPECT_EQ(seen.size(), 200u);
}

} // namespace
} // namespace spindl
