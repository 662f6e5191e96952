/*
 * Measures how long a window takes to appear, and what the process holds by then. An event filter
 * owned by the window waits for its first paint, then a zero timer puts off the report until
 * control is back in the event loop. The report reads the clock and /proc, prints one line and
 * hands on to the callback or ends the loop, so an event loop must run after the call.
 */
#include "bench/FirstShow.h"

#include "bench/Callgrind.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace spindl::bench {

namespace {

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The number of a "Name:  value" line of /proc/self/status; -1 without one.
long statusField(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // For "Threads:  4" the skip is 7 + 1 characters, and atol passes over the blanks to give
        // 4; it also stops before a unit such as " kB".
        if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
}

// Shared libraries mapped into the process, each counted once.
std::size_t mappedLibraries()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash);
        // A library has one line for each mapped segment, so the set keeps its path from counting
        // several times.
        if (path.find(".so") != std::string::npos) libraries.insert(std::move(path));
    }
    return libraries.size();
}

class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Removed at the first paint, so later repaints cannot report again.
            watched->removeEventFilter(this);
            // Runs once the paint and its flush to the screen are done.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        // Read before the dump and the /proc scans, so their time stays out of ms.
        const long long shownAt = monotonicNanoseconds();
        CALLGRIND_DUMP_STATS_AT("first show");
        const char* start = std::getenv("BENCH_T0");
        const double ms = start != nullptr ? static_cast<double>(shownAt - std::atoll(start)) / 1e6 : -1.0;
        std::printf("shown ms=%.3f rss_kib=%ld threads=%ld libraries=%zu\n", ms, statusField("VmHWM"),
                    statusField("Threads"), mappedLibraries());
        std::fflush(stdout);
        if (then_)
            then_();
        else
            QCoreApplication::exit(0);
    }

    std::function<void()> then_;
};

} // namespace

void reportAtFirstShow(QWidget& window, std::function<void()> then)
{
    // The window is the QObject parent and deletes the filter.
    new FirstPaint(window, std::move(then));
}

} // namespace spindl::bench
