#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace spindl::soak {

// The checks a session can fail, by the names the soak reports them under.
namespace check {
inline constexpr std::string_view sanitizer = "sanitizer";      // a sanitizer report
inline constexpr std::string_view crash = "crash";              // a signal or an exit without a result
inline constexpr std::string_view watchdog = "watchdog";        // a session that would not end
inline constexpr std::string_view waitBound = "wait-bound";     // a handler ran past its bound
inline constexpr std::string_view modeFlags = "mode-flags";     // more than one play mode's flag set
inline constexpr std::string_view listEntries = "list-entries"; // a list entry not 1 to 99 or empty
inline constexpr std::string_view redCells = "red-cells";       // more than one marked cell
inline constexpr std::string_view errorBoxes = "error-boxes";   // boxes that do not match the failures
inline constexpr std::string_view liveness = "liveness";        // a running timer's tick that does not come on time
inline constexpr std::string_view scenario = "scenario";        // a line the runner refuses, a loop nothing ends
} // namespace check

// A failed check: which, what was seen, the scenario line that was running
// (0 when none was), and the handler it was found in (empty when it is a
// state of the window, or none ran).
struct Finding {
    std::string check;
    std::string message;
    int line = 0;
    std::string handler;
};

// Thrown by a check to end the session where it failed.
struct CheckFailed : std::runtime_error {
    explicit CheckFailed(Finding found) : std::runtime_error(found.message), finding(std::move(found)) {}
    Finding finding;
};

} // namespace spindl::soak
