#include "bench/RefreshTicks.h"

#include "bench/Callgrind.h"
#include "bench/WindowInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace spindl::bench {

namespace {

// Delivers each timer event of the refresh's Qt timer itself, so that the
// delivery can be counted as a whole.
class TickCounter final : public QObject {
public:
    TickCounter(QTimer& timer, int ticks) : QObject(&timer), ticks_(ticks) { timer.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer) return false;
        ++counted_;
        CALLGRIND_TOGGLE_COLLECT;
        watched->event(event); // the timeout, and with it the window's tick
        CALLGRIND_TOGGLE_COLLECT;
        const std::string name = "tick " + std::to_string(counted_);
        CALLGRIND_DUMP_STATS_AT(name.c_str());
        if (counted_ == ticks_) {
            watched->removeEventFilter(this);
            std::printf("ticks n=%d\n", counted_);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return true;
    }

private:
    int ticks_;
    int counted_ = 0;
};

} // namespace

void countRefreshTicks(QWidget& window, int ticks)
{
    auto* refresh = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    if (refresh == nullptr) {
        std::fputs("spindl-bench-player: the window has no timer Timer1\n", stderr);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    new TickCounter(*refresh, ticks);
    clickButton(window, "Command1");
}

} // namespace spindl::bench
