#pragma once

#include "tools/soak/Finding.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace spindl::soak {

using Outcome = std::optional<Finding>; // nothing: clean

// Runs `work(0)` to `work(count - 1)`, each in a child process of its own,
// at most `jobs` at a time, and calls `done(index, outcome)` in this process
// as each ends (in the order they end). What the child reports is its
// outcome, unless it did not get that far: a sanitizer report on its
// standard error, a signal, an exit without a result, or no end after
// `watchdogSeconds` of real time.
void runIsolated(std::size_t count, int jobs, unsigned watchdogSeconds, const std::function<Outcome(std::size_t)>& work,
                 const std::function<void(std::size_t, const Outcome&)>& done);

} // namespace spindl::soak
