#pragma once

class QWidget;

namespace spindl::bench {

// Clicks Play in the shown player `window` and lets the status refresh
// (the Qt timer named "Timer1") tick `ticks` times, then writes
//   ticks n=<ticks>
// and ends the event loop. Under callgrind each tick's delivery, from the
// timer firing to its return, is collected alone, in a dump named
// "tick N" (N from 1, the first after Play).
void countRefreshTicks(QWidget& window, int ticks);

} // namespace spindl::bench
