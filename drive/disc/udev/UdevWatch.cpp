// The module libspindl-udev.so: udev's media events of one CD drive.
#include "drive/disc/UdevWatchModule.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

namespace spindl {
namespace {

// udev's "change" events of one block device, read on a thread of its own
// that waits in poll() on the monitor and on an eventfd that ends it.
class UdevWatch final : public CdromWatch {
public:
    // Null, with no thread started, when the path is no block device, udevd does not run or open()
    // fails. The thread comes last, so that run() finds the monitor and the eventfd in place. Its
    // bare pointer stays good because the destructor joins it before the members go.
    static std::unique_ptr<CdromWatch> start(const std::string& path, std::function<void(CdromEvent)> onEvent)
    {
        struct stat node {};
        // Without udevd running nothing would ever come: the caller polls.
        if (::stat(path.c_str(), &node) != 0 || !S_ISBLK(node.st_mode) || ::access("/run/udev/control", F_OK) != 0)
            return nullptr;
        auto watch = std::unique_ptr<UdevWatch>(new UdevWatch(node.st_rdev, std::move(onEvent)));
        if (!watch->open()) return nullptr;
        watch->thread_ = std::thread([w = watch.get()] { w->run(); });
        return watch;
    }

    // The write to stop_ wakes poll(), and only after the join may the monitor and the eventfd go,
    // since run() uses both until then. After a failed open() there is no thread, and only what
    // was opened is released. onEvent must not destroy the watch: the thread would join itself.
    ~UdevWatch() override
    {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
            thread_.join();
        }
        if (monitor_) udev_monitor_unref(monitor_);
        if (udev_) udev_unref(udev_);
        if (stop_ >= 0) ::close(stop_);
    }

private:
    UdevWatch(dev_t device, std::function<void(CdromEvent)> onEvent) : device_(device), onEvent_(std::move(onEvent)) {}

    // The filter is set before receiving is enabled, so that it holds from the first event on.
    // What a failure leaves half open is the destructor's to release.
    bool open()
    {
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        udev_ = udev_new();
        monitor_ = udev_ ? udev_monitor_new_from_netlink(udev_, "udev") : nullptr;
        return stop_ >= 0 && monitor_ &&
               udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", "disk") >= 0 &&
               udev_monitor_enable_receiving(monitor_) >= 0;
    }

    void run()
    {
        std::array<pollfd, 2> waits{{{udev_monitor_get_fd(monitor_), POLLIN, 0}, {stop_, POLLIN, 0}}};
        while (true) {
            if (::poll(waits.data(), waits.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // The stop is looked at first: once it is asked for, an event waiting beside it is no
            // longer told.
            if (waits[1].revents != 0) return;
            if (waits[0].revents == 0) continue;
            udev_device* device = udev_monitor_receive_device(monitor_);
            if (!device) continue;
            const char* action = udev_device_get_action(device);
            // The monitor lets the events of other disks through too; the device number picks out
            // this drive's.
            if (udev_device_get_devnum(device) == device_ && action && std::strcmp(action, "change") == 0) {
                auto flagged = [device](const char* name) {
                    const char* value = udev_device_get_property_value(device, name);
                    return value && std::strcmp(value, "1") == 0;
                };
                // One event may carry both flags: the eject request is then told first.
                if (flagged("DISK_EJECT_REQUEST")) onEvent_(CdromEvent::ejectRequest);
                if (flagged("DISK_MEDIA_CHANGE")) onEvent_(CdromEvent::mediaChanged);
            }
            udev_device_unref(device);
        }
    }

    const dev_t device_;
    const std::function<void(CdromEvent)> onEvent_;
    int stop_ = -1;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::thread thread_;
};

} // namespace
} // namespace spindl

// The callback is moved out before start() looks at the path, so it is spent even when start()
// returns null. The caller owns the watch returned.
SPINDL_MODULE_ENTRY spindl::CdromWatch* spindl_watch_cdrom(const char* path,
                                                           std::function<void(spindl::CdromEvent)>* onEvent) noexcept
{
    try {
        return spindl::UdevWatch::start(path, std::move(*onEvent)).release();
    } catch (...) {
        return nullptr; // out of memory, or no thread to be had: the drive is polled
    }
}
