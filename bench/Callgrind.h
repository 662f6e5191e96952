#pragma once

// The callgrind client requests the benchmark programs mark their counted
// stretches with. Outside valgrind each is a few instructions that do
// nothing; where valgrind's headers are missing they are left out.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) static_cast<void>(name)
#endif
