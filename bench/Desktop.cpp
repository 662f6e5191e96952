/*
 * Settles the environment for the benchmarked programs, first the display and then the session
 * bus. A value the inherited environment has is kept; otherwise a helper process is started and
 * the value it reports is written into the environment. Each choice leaves a note.
 */
#include "bench/Desktop.h"

#include <stdexcept>

namespace spindl::bench {

using std::chrono::seconds;

Desktop::Desktop(Environment inherited) : environment_(std::move(inherited))
{
    if (!environment_.get("DISPLAY").empty()) {
        notes_.push_back("display: DISPLAY=" + environment_.get("DISPLAY") + ", as this shell has it");
    } else if (const std::string xvfb = findInPath("Xvfb"); !xvfb.empty()) {
        std::string display;
        // With -displayfd, Xvfb picks a free display number itself and writes it to that
        // descriptor; 99 becomes DISPLAY=:99.
        xServer_ = Helper::start({xvfb, "-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                                 environment_, seconds(20), display);
        if (!xServer_) throw std::runtime_error("Xvfb did not start");
        environment_.set("DISPLAY", ":" + display);
        environment_.set("QT_QPA_PLATFORM", "xcb");
        notes_.push_back("display: Xvfb :" + display + ", started by the benchmark");
    } else {
        environment_.set("QT_QPA_PLATFORM", "offscreen");
        notes_.push_back("display: none, and no Xvfb: QT_QPA_PLATFORM=offscreen, so no X server is in the figures");
    }

    if (!environment_.get("DBUS_SESSION_BUS_ADDRESS").empty()) {
        notes_.push_back("session bus: this shell's");
        return;
    }
    std::string address;
    if (const std::string daemon = findInPath("dbus-daemon"); !daemon.empty())
        bus_ = Helper::start({daemon, "--session", "--nofork", "--print-address={fd}"}, environment_, seconds(20),
                             address);
    // Unlike an Xvfb that fails, a daemon that is absent or does not start is only noted.
    if (bus_) {
        environment_.set("DBUS_SESSION_BUS_ADDRESS", address);
        notes_.push_back("session bus: a private one, started by the benchmark, as a desktop has one");
    } else {
        notes_.push_back("session bus: none");
    }
}

} // namespace spindl::bench
