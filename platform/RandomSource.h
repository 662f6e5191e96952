#pragma once

#include <cstdint>
#include <functional>

namespace spindl {

// The random generator of the play modes.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Re-seeds from the clock. Successive draws differ even when the clock has
    // not moved between two re-seeds.
    virtual void randomize() = 0;

    // A uniform value r with 0 <= r < 1.
    virtual double next() = 0;
};

// The generator of real runs: a 64-bit mixing generator whose state takes in
// a clock reading at every re-seed instead of being replaced by it.
class ClockSeededRandom final : public RandomSource {
public:
    using SeedReader = std::function<std::uint64_t()>;

    // `readSeed` defaults to the system clock in nanoseconds.
    explicit ClockSeededRandom(SeedReader readSeed = {});

    void randomize() override;
    double next() override;

private:
    SeedReader readSeed_;
    std::uint64_t state_ = 0x5350494e444cULL;
};

} // namespace spindl
