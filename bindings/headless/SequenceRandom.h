#pragma once

#include "platform/RandomSource.h"

#include <cstddef>
#include <vector>

namespace spindl {

// A deterministic source for tests: hands out the given values in turn,
// starting again at the first after the last. randomize() changes nothing.
class SequenceRandom final : public RandomSource {
public:
    explicit SequenceRandom(std::vector<double> values);

    void randomize() override {}
    double next() override;

private:
    std::vector<double> values_;
    std::size_t nextIndex_ = 0;
};

} // namespace spindl
