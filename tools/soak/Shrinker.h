#pragma once

#include "tools/soak/Isolation.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace spindl::soak {

// Runs candidate scenarios (all of one round at once, in any way it likes)
// and gives their outcomes in the same order.
using TryAll = std::function<std::vector<Outcome>(const std::vector<std::string>& candidates)>;

// Delta debugging on lines: drops chunks of the scenario's lines, halving
// the chunks when no chunk can go, while the same failure still happens:
// the same check, in the same handler. The `disc` and `start` lines always
// stay. Stops after `maxTries` candidates with the shortest scenario found.
std::string shrink(const std::string& scenario, const Finding& failure, const TryAll& tryAll,
                   std::size_t maxTries = 4000);

} // namespace spindl::soak
