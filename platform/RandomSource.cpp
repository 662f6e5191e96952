#include "platform/RandomSource.h"

#include <chrono>
#include <utility>

namespace spindl {

namespace {

// SplitMix64 step: a well-mixed 64-bit output from a 64-bit state.
std::uint64_t splitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t systemClockNanoseconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

} // namespace

ClockSeededRandom::ClockSeededRandom(SeedReader readSeed)
    : readSeed_(readSeed ? std::move(readSeed) : SeedReader(systemClockNanoseconds))
{
}

void ClockSeededRandom::randomize()
{
    // Mixing the reading into the state keeps the sequence moving when the
    // clock reads the same twice.
    state_ ^= readSeed_();
    splitMix(state_);
}

double ClockSeededRandom::next()
{
    // The top 53 bits give a double in [0, 1).
    return static_cast<double>(splitMix(state_) >> 11) * 0x1.0p-53;
}

} // namespace spindl
