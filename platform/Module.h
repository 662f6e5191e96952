#pragma once

#include <string>

namespace spindl {

// A part of the player built as a shared library of its own and loaded only
// when it is first needed, so that a run that never plays sound or reads a
// sound file loads neither the sound server's client nor the file library.
//
// The library is looked up by its file name ("libspindl-pulse.so") the way
// the dynamic loader looks up the player's own libraries (its run path: the
// build tree, or lib/spindl beside the installed binary).
//
// Returns the address of `symbol` in `library`, or null with `error` set to
// one line saying what failed. A library once loaded stays loaded.
void* moduleSymbol(const char* library, const char* symbol, std::string& error);

} // namespace spindl
