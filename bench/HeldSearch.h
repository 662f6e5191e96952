#pragma once

#include "bench/WindowDrive.h"

#include <chrono>
#include <cstdint>

class QWidget;

namespace spindl::bench {

// What holding a search button costs in the real window. Stands between the
// window and its drive, passing every call on unchanged. start() clicks Play
// in the shown window, then presses the forward search button and lets go
// of it `holdSeconds` later; over the hold it takes the process's CPU time
// (every thread's) and counts the mode polls of the search's passes, then
// writes
//   search held_ms=<n> cpu_ms=<n> polls=<n>
// and ends the event loop.
class HeldSearch final : public WindowDrive {
public:
    explicit HeldSearch(int holdSeconds) : holdSeconds_(holdSeconds) {}

    // Once the window is shown.
    void start(QWidget& window);

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override;

private:
    using Clock = std::chrono::steady_clock;

    void press();
    void release();

    int holdSeconds_;
    QWidget* window_ = nullptr;
    bool held_ = false;
    Clock::time_point pressed_;
    long cpuAtPress_ = 0;
    long polls_ = 0;
};

} // namespace spindl::bench
