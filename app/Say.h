#pragma once

#include <cstdio>
#include <string>

namespace spindl::app {

// Tells `line` on standard error, after the program's name.
inline void say(const std::string& line)
{
    std::fprintf(stderr, "spindl: %s\n", line.c_str());
}

} // namespace spindl::app
