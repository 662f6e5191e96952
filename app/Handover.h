#pragma once

#include "app/SourceChoice.h"

#include <string>

namespace spindl::app {

// A start of the player while another runs on the session bus: the running
// player takes what this one was given, so that one window plays.
enum class Handover {
    noPlayer, // no player runs (or no session bus): this one plays
    taken,    // the running player took it (or raised its window)
    refused,  // it refused it: `line` says why
};

// Disc images or a CD drive go to the running player, which plays them at
// once: their absolute paths as file URIs, a disc set in one call
// (org.example.spindl.Discs.Open). The built-in discs, "auto" and no source
// at all (nullptr) raise its window instead (MPRIS Raise).
//
// Needs a Qt application object (it may be a QCoreApplication). Waits for
// the running player's answer, at most 25 s.
Handover handOver(const SourceChoice* choice, std::string& line);

} // namespace spindl::app
