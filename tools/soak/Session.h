#pragma once

#include "tools/soak/Finding.h"
#include "tools/soak/HandlerTable.h"
#include "tools/soak/Watcher.h"

#include <functional>
#include <optional>
#include <string_view>

namespace spindl::soak {

struct SessionOptions {
    const HandlerTable* handlers = &programHandlers();
    Limits limits{}; // longestDisc is taken from the scenario
    // A test's fault, put into the built player before the run.
    std::function<void(HeadlessPlayer&)> plant;
};

// Runs a scenario in this process under every check; the first check that
// fails, or nothing when the session is clean. A sanitizer report or a crash
// ends the process (runIsolated tells those).
std::optional<Finding> runChecked(std::string_view scenario, const SessionOptions& options = {});

// The longest playing time among the discs the scenario's player holds:
// the disc its `disc` line names, or the built-in set.
Milliseconds longestDisc(std::string_view scenario);

} // namespace spindl::soak
