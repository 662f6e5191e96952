#pragma once

#include "tools/soak/Finding.h"

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>

namespace spindl::soak {

struct SoakOptions {
    int sessions = 100;
    std::uint64_t seed = 1; // session i runs the session of seed + i
    int jobs = 1;
    bool shrink = true;
    std::string outDir = "soak-failures"; // where shrunk scenarios go
    unsigned watchdogSeconds = 300;       // real time a session may take
    // Sessions known to fail, by seed, and the check they fail: reported,
    // not counted, until they no longer fail that way.
    std::map<std::uint64_t, std::string> known;
};

// Reads a list of known failures: "SEED CHECK" a line, '#' starts a
// comment. Throws std::runtime_error naming a line it cannot read.
std::map<std::uint64_t, std::string> readKnownFailures(std::istream& list);

// Runs the sessions, each in a process of its own, and writes a line for
// every failing session (its seed, check, line and message) and, shrunk, the
// path of its scenario; a line for every known failure that no longer fails
// that way; then a summary. Returns the number of those lines that are
// not known failures.
int runSoak(const SoakOptions& options, std::ostream& out);

// `scenario` shrunk to what still fails as `failure` says, every candidate
// run in a process of its own, `options.jobs` at a time.
std::string shrinkFailure(const std::string& scenario, const Finding& failure, const SoakOptions& options);

} // namespace spindl::soak
