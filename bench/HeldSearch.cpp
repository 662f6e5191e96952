/*
 * Holds a search button down for a set time and measures the cost. Timers chain the steps: click
 * Play, press one second later, release after the hold, then leave the event loop. Meanwhile the
 * window's drive commands pass through here, and the flag set between press and release decides
 * which polls count.
 */
#include "bench/HeldSearch.h"

#include "bench/ProcessCpu.h"
#include "bench/WindowInput.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string_view>

namespace spindl::bench {

namespace {

constexpr const char* forwardSearch = "Command8";

} // namespace

void HeldSearch::start(QWidget& window)
{
    window_ = &window;
    clickButton(window, "Command1"); // Play: a search searches only while the disc plays
    QTimer::singleShot(std::chrono::seconds(1), &window, [this] { press(); });
}

void HeldSearch::press()
{
    // Set before the press is posted, so the search's very first poll counts.
    held_ = true;
    pressed_ = Clock::now();
    cpuAtPress_ = processCpuMilliseconds();
    postMouseButton(*window_, forwardSearch, true);
    // Delivered in the search's own passes, which let events through.
    QTimer::singleShot(std::chrono::seconds(holdSeconds_), window_, [this] { release(); });
}

void HeldSearch::release()
{
    // Taken before the release is posted, so the work of letting go stays out of the figure.
    const long cpu = processCpuMilliseconds() - cpuAtPress_;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed_).count();
    held_ = false;
    postMouseButton(*window_, forwardSearch, false);
    std::printf("search held_ms=%ld cpu_ms=%ld polls=%ld\n", static_cast<long>(ms), cpu, polls_);
    std::fflush(stdout);
    // Leaves the event loop 100 ms to deliver the posted release before it ends.
    QTimer::singleShot(100, window_, [] { QCoreApplication::exit(0); });
}

std::uint32_t HeldSearch::mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                        std::uint16_t callback)
{
    if (held_ && std::string_view(command) == "status cdaudio mode") ++polls_;
    return drive_->mciSendString(command, reply, replyLength, callback);
}

} // namespace spindl::bench
