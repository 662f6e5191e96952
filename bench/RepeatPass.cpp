/*
 * Times one repeat pass by driving the window's buttons and following the commands it sends.
 * start() schedules markB(), whose click stays on the stack while the window's commands arrive in
 * mciSendString(). There phase_ moves one way, from beforePass through inPass to afterPass, so one
 * pass is measured. endRepeat() then runs nested in that click and prints the totals.
 */
#include "bench/RepeatPass.h"

#include "bench/Callgrind.h"
#include "bench/ProcessCpu.h"
#include "bench/WindowInput.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace spindl::bench {

namespace {

long milliseconds(std::chrono::steady_clock::duration d)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

} // namespace

void RepeatPass::start(QWidget& window)
{
    window_ = &window;
    clickButton(window, "Command1"); // Play
    // Read after the Play click, so the cost of starting playback stays out of playing_ms.
    markedA_ = Clock::now();
    cpuAtA_ = processCpuMilliseconds();
    clickButton(window, "cmd_rep");
    QTimer::singleShot(std::chrono::seconds(passSeconds_), &window, [this] { markB(); });
}

void RepeatPass::markB()
{
    // Both readings must precede the click, which returns only after the repeat has ended.
    markedB_ = Clock::now();
    cpuAtB_ = processCpuMilliseconds();
    // Runs the passes until endRepeat's click, nested in it, ends them.
    clickButton(*window_, "cmd_rep");
}

std::uint32_t RepeatPass::mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                        std::uint16_t callback)
{
    const std::string_view text(command);
    const bool passPlay = phase_ == Phase::beforePass && text.starts_with("play cdaudio from ") &&
                          text.find(" to ") != std::string_view::npos;
    if (passPlay) {
        passStart_ = Clock::now();
        cpuAtPassStart_ = processCpuMilliseconds();
    }
    if (phase_ == Phase::inPass) ++calls_;
    const std::uint32_t result = drive_->mciSendString(command, reply, replyLength, callback);
    if (passPlay) {
        phase_ = Phase::inPass;
        // The play command passed the count above while still in beforePass, so it is counted
        // here: play plus three mode polls gives calls=4, polls=3.
        calls_ = 1;
        CALLGRIND_TOGGLE_COLLECT;
        return result;
    }
    if (phase_ != Phase::inPass || text != "status cdaudio mode") return result;

    ++polls_;
    // A failed call or missing reply buffer gives an empty mode, which also ends the pass.
    const std::string_view mode = result == 0 && reply != nullptr && replyLength > 0 ? reply : "";
    if (mode == "playing") return result;
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("repeat pass");
    passEnd_ = Clock::now();
    cpuAtPassEnd_ = processCpuMilliseconds();
    phase_ = Phase::afterPass;
    endReply_ = result == 0 ? std::string(mode) : "failed";
    // Taken up where the repeat lets events through after the pass.
    QTimer::singleShot(0, window_, [this] { endRepeat(); });
    return result;
}

void RepeatPass::endRepeat()
{
    clickButton(*window_, "cmd_rep");
    std::printf("repeat pass_ms=%ld cpu_ms=%ld polls=%ld calls=%ld playing_ms=%ld playing_cpu_ms=%ld end=%s\n",
                milliseconds(passEnd_ - passStart_), cpuAtPassEnd_ - cpuAtPassStart_, polls_, calls_,
                milliseconds(markedB_ - markedA_), cpuAtB_ - cpuAtA_, endReply_.c_str());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace spindl::bench
