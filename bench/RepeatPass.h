#pragma once

#include "bench/WindowDrive.h"

#include <chrono>
#include <cstdint>
#include <string>

class QWidget;

namespace spindl::bench {

// What one A-B repeat pass costs in the real window. Stands between the
// window and its drive, passing every call on unchanged, and watches the
// window's commands. start() clicks Play in the shown window, marks A at
// once and B `passSeconds` later, so the repeat plays passes of that length.
// Over the first pass, from its play command to the first mode reply that
// is not "playing", it takes the process's CPU time (every thread's, from
// CLOCK_PROCESS_CPUTIME_ID) and counts the window's calls; then it clicks
// the repeat button a third time, which ends the repeat, writes
//   repeat pass_ms=<n> cpu_ms=<n> polls=<n> calls=<n> playing_ms=<n>
//          playing_cpu_ms=<n> end=<the last mode reply, to the line's end>
// (one line; "playing" is the stretch between A and B, played with the
// status refresh and the silent sound output alone) and ends the event
// loop. Under callgrind the pass's instructions on the window thread, after
// its play command, are collected in a dump named "repeat pass".
class RepeatPass final : public WindowDrive {
public:
    explicit RepeatPass(int passSeconds) : passSeconds_(passSeconds) {}

    // Once the window is shown.
    void start(QWidget& window);

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override;

private:
    using Clock = std::chrono::steady_clock;
    enum class Phase { beforePass, inPass, afterPass };

    void markB();
    void endRepeat();

    int passSeconds_;
    QWidget* window_ = nullptr;
    Phase phase_ = Phase::beforePass;
    Clock::time_point markedA_, markedB_, passStart_, passEnd_;
    long cpuAtA_ = 0, cpuAtB_ = 0, cpuAtPassStart_ = 0, cpuAtPassEnd_ = 0;
    long polls_ = 0;
    long calls_ = 0;
    std::string endReply_;
};

} // namespace spindl::bench
