#pragma once

#include <ctime>

namespace spindl::bench {

// CPU time of the whole process (all its threads), in milliseconds: from
// the kernel's own accounting to the nanosecond, where /proc/self/stat
// counts in clock ticks of 10 ms.
inline long processCpuMilliseconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return -1;
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace spindl::bench
