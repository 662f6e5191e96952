#pragma once

#include <functional>

class QWidget;

namespace spindl::bench {

// Watches `window` until its first paint has gone to the screen, then
// writes one line of figures to standard output:
//   shown ms=<since BENCH_T0> rss_kib=<peak resident> threads=<n> libraries=<n>
// and calls `then`; without one, it ends the event loop. BENCH_T0 is the
// CLOCK_MONOTONIC reading, in nanoseconds, that the benchmark took just
// before it started this process (ms=-1 without it). Under callgrind the
// instructions up to that moment go to a dump named "first show".
void reportAtFirstShow(QWidget& window, std::function<void()> then = {});

} // namespace spindl::bench
