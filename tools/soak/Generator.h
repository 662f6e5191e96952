#pragma once

#include <cstdint>
#include <string>

namespace spindl::soak {

// A random user session from `seed`, written as a scenario: a random disc of
// 1 to 99 tracks, an empty tray or the built-in set; start-up; then a few
// hundred actions: clicks, keyboard clicks, presses and releases on every
// control (hidden, disabled and all 30 cells among them), time passing from
// 0 ms to minutes, input queued to land inside the waits, failing commands
// and garbage replies, a drive "not ready" or "open" past the door wait's
// bound among them. The same seed gives the same text.
//
// The repeat button is clicked only in whole gestures (mark A; queue the
// third click, then the second), so every A-B loop has a click that ends it.
std::string generateSession(std::uint64_t seed);

} // namespace spindl::soak
