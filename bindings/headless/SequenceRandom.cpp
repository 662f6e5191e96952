#include "bindings/headless/SequenceRandom.h"

#include <utility>

namespace spindl {

SequenceRandom::SequenceRandom(std::vector<double> values) : values_(std::move(values)) {}

double SequenceRandom::next()
{
    calls_ += 'N';
    if (values_.empty()) return 0.0;
    const double value = values_[nextIndex_];
    nextIndex_ = (nextIndex_ + 1) % values_.size();
    // Keep the contract 0 <= r < 1 whatever a test passes.
    if (!(value >= 0.0)) return 0.0;
    if (value >= 1.0) return 0x1.fffffffffffffp-1;
    return value;
}

} // namespace spindl
