#pragma once

#include "bench/WindowDrive.h"

#include <chrono>
#include <cstdint>

class QWidget;

namespace spindl::bench {

// What the door wait costs in the real window, on a drive that cannot say
// when its door settles (a real CD drive). Stands between the window and its
// drive, passing every call on, and watches the window's commands. start()
// clicks the open-door button in the shown window; from the door command on,
// for `waitSeconds`, it answers the window's "status cdaudio mode" with
// "not ready" and gives no pacing hint, as a drive moving its tray does.
// Over that wait it takes the process's CPU time (every thread's) and counts
// the polls, then writes
//   door wait_ms=<n> cpu_ms=<n> polls=<n>
// and ends the event loop.
class DoorWait final : public WindowDrive {
public:
    explicit DoorWait(int waitSeconds) : waitSeconds_(waitSeconds) {}

    // Once the window is shown.
    void start(QWidget& window);

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override;
    // A drive moving its tray cannot tell for how long.
    Milliseconds modeSteadyFor() override { return waiting_ ? Milliseconds(0) : drive_->modeSteadyFor(); }

private:
    using Clock = std::chrono::steady_clock;

    void finish();

    int waitSeconds_;
    QWidget* window_ = nullptr;
    bool waiting_ = false;
    Clock::time_point started_;
    long cpuAtStart_ = 0;
    long polls_ = 0;
};

} // namespace spindl::bench
