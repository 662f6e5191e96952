#pragma once

#include "bench/Process.h"

#include <memory>
#include <string>
#include <vector>

namespace spindl::bench {

// What a program on a desktop has: a display and a session bus. Takes this
// shell's where it has them; else starts an Xvfb of its own (without Xvfb,
// the programs run with QT_QPA_PLATFORM=offscreen) and a private
// dbus-daemon, and ends them when destroyed. Throws std::runtime_error when
// an Xvfb it found does not start.
class Desktop {
public:
    explicit Desktop(Environment inherited);

    // The environment the programs run in.
    const Environment& environment() const { return environment_; }
    // One line each on the display and the bus, for the report.
    const std::vector<std::string>& notes() const { return notes_; }

private:
    Environment environment_;
    std::vector<std::string> notes_;
    std::unique_ptr<Helper> xServer_;
    std::unique_ptr<Helper> bus_;
};

} // namespace spindl::bench
