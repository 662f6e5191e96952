#pragma once

#include "platform/RandomSource.h"

#include <cstddef>
#include <string>
#include <vector>

namespace spindl {

// A deterministic source for tests: hands out the given values in turn,
// starting again at the first after the last. randomize() changes nothing
// but is logged, so that a test can check when the player reseeds.
class SequenceRandom final : public RandomSource {
public:
    explicit SequenceRandom(std::vector<double> values);

    void randomize() override { calls_ += 'R'; }
    double next() override;

    // The calls so far, in order: 'R' for randomize, 'N' for next.
    const std::string& calls() const { return calls_; }

private:
    std::vector<double> values_;
    std::size_t nextIndex_ = 0;
    std::string calls_;
};

} // namespace spindl
