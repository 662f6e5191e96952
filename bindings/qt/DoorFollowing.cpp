/*
 * Runs follow() by two paths: directly before a window tick, and through the window's input queue
 * when a timed look finds a change.
 */
#include "bindings/qt/DoorFollowing.h"

#include "bindings/qt/QtWindow.h"

#include <QPointer>

#include <chrono>

namespace spindl::qt {

DoorFollowing::DoorFollowing(QtWindow& window, DoorFollower& follower) : window_(window), follower_(follower)
{
    window_.setBeforeTick([this] { follower_.follow(); });
    look_.setInterval(std::chrono::milliseconds(DoorFollower::interval));
    connect(&look_, &QTimer::timeout, this, [this] {
        if (posted_ || !follower_.changed()) return;
        // Until the queued call runs, further looks do nothing.
        posted_ = true;
        window_.postInput([self = QPointer<DoorFollowing>(this)] {
            if (!self) return;
            self->posted_ = false;
            self->follower_.follow();
        });
    });
    look_.start();
}

DoorFollowing::~DoorFollowing()
{
    // The hook captures `this`, so it must not outlive the object.
    window_.setBeforeTick({});
}

} // namespace spindl::qt
