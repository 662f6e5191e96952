/*
 * Measures what the window spends while it waits for the door: start() clicks the button, the door
 * command arms the wait, and mode polls are then counted and answered here. The first poll past
 * the limit prints the figures, queues the exit and goes on to the drive.
 */
#include "bench/DoorWait.h"

#include "bench/ProcessCpu.h"
#include "bench/WindowInput.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace spindl::bench {

void DoorWait::start(QWidget& window)
{
    window_ = &window;
    clickButton(window, "Command4"); // Open door: its click waits while the drive is not ready
}

std::uint32_t DoorWait::mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                      std::uint16_t callback)
{
    const std::string_view text(command);
    // Once a poll has been counted, a later door command no longer arms a wait.
    if (text == "set cdaudio door open" && polls_ == 0) {
        waiting_ = true;
        started_ = Clock::now();
        cpuAtStart_ = processCpuMilliseconds();
    }
    if (!waiting_ || text != "status cdaudio mode") return drive_->mciSendString(command, reply, replyLength, callback);
    ++polls_;
    if (Clock::now() - started_ >= std::chrono::seconds(waitSeconds_)) {
        finish();
        return drive_->mciSendString(command, reply, replyLength, callback);
    }
    // The strict comparison leaves room for the ending zero: nine characters need a reply of ten.
    if (reply != nullptr && replyLength > std::strlen("not ready")) std::strcpy(reply, "not ready");
    return 0;
}

void DoorWait::finish()
{
    waiting_ = false;
    const long cpu = processCpuMilliseconds() - cpuAtStart_;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
    std::printf("door wait_ms=%ld cpu_ms=%ld polls=%ld\n", static_cast<long>(ms), cpu, polls_);
    std::fflush(stdout);
    // Once the click's wait has ended and its handler returned.
    QTimer::singleShot(0, window_, [] { QCoreApplication::exit(0); });
}

} // namespace spindl::bench
