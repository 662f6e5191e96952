// The player as main() builds it, the real Qt window over the virtual drive
// on the steady clock, with two differences for the desktop test: the drive
// holds a disc of 20-second tracks, so that an A-B pass of 20 s is three
// clicks away (A at the start of track 1, the cell of track 2, B), and every
// device call is written to standard output as it returns:
//
//   <ms since start> <cpu µs> <command> -> <result> "<reply>"
//
// Before it is shown it writes "window <id>" and, for each control, "at
// <name> <x> <y>": the centre of its widget in the window. Each key event
// that comes from the X server is written as it comes,
//
//   <ms since start> <cpu µs> key press|release <keycode>
//
// and then holds the window thread for 30 ms, as a busy machine would.
#include "bindings/headless/SequenceRandom.h"
#include "bindings/qt/QtToolkit.h"
#include "bindings/qt/QtWindow.h"
#include "drive/cdaudio/VirtualDrive.h"
#include "platform/Clock.h"
#include "platform/MciService.h"
#include "ui/Form1.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>

#include <sys/resource.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using spindl::Milliseconds;

long long cpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) { return t.tv_sec * 1000000LL + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

class LoggingMci final : public spindl::MciService {
public:
    LoggingMci(spindl::MciService& inner, spindl::Clock& clock) : inner_(inner), clock_(clock) {}

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override
    {
        const std::uint32_t result = inner_.mciSendString(command, reply, replyLength, callback);
        std::printf("%lld %lld %s -> %u \"%s\"\n", static_cast<long long>(clock_.now().count()), cpuMicroseconds(),
                    command, result, reply != nullptr && replyLength > 0 ? reply : "");
        std::fflush(stdout);
        return result;
    }
    Milliseconds modeSteadyFor() override { return inner_.modeSteadyFor(); }
    HandChanges handChanges() override { return inner_.handChanges(); }

private:
    spindl::MciService& inner_;
    spindl::Clock& clock_;
};

class KeyLog final : public QAbstractNativeEventFilter {
public:
    explicit KeyLog(spindl::Clock& clock) : clock_(clock) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        std::printf("%lld %lld key %s %d\n", static_cast<long long>(clock_.now().count()), cpuMicroseconds(),
                    kind == XCB_KEY_PRESS ? "press" : "release",
                    static_cast<const xcb_key_press_event_t*>(message)->detail);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return false;
    }

private:
    spindl::Clock& clock_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    spindl::SteadyClock clock;
    KeyLog keys(clock);
    app.installNativeEventFilter(&keys);
    const auto disc = spindl::tocOfLengths({"0:20", "0:20", "0:20"});
    spindl::VirtualDrive drive(clock, {disc}, {.latency = Milliseconds(0)});
    LoggingMci logged(drive, clock);
    spindl::SequenceRandom random{{0.5}};
    spindl::qt::QtToolkit toolkit;
    spindl::Form1 form({logged, toolkit, random, clock});
    spindl::qt::QtWindow window(form);
    toolkit.setMainWindow(&window);

    form.load();
    std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));
    for (spindl::Control* control : form.controls()) {
        if (QWidget* widget = window.widgetFor(*control)) {
            const QPoint centre = widget->mapTo(&window, widget->rect().center());
            std::printf("at %s %d %d\n", control->name().c_str(), centre.x(), centre.y());
        }
    }
    std::fflush(stdout);
    window.show();
    return app.exec();
}
