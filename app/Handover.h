#pragma once

#include <string>
#include <vector>

namespace spindl::app {

// Hands sheets to a player already running on the session bus, through its
// media controls (MPRIS OpenUri with file:// URIs), in order.
enum class Handover {
    noPlayer, // no player runs (or no session bus): this one plays
    taken,    // the running player took every sheet
    refused,  // it refused one: `line` says why, and the rest were not sent
};

// Needs a Qt application object (it may be a QCoreApplication). Waits for
// the running player's answer, at most 25 s.
Handover handOver(const std::vector<std::string>& sheets, std::string& line);

} // namespace spindl::app
