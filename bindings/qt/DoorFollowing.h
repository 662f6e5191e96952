#pragma once

#include "bindings/door/DoorFollower.h"

#include <QObject>
#include <QTimer>

namespace spindl::qt {

class QtWindow;

// The drive's door followed in the Qt window: every DoorFollower::interval
// a look at the drive, which posts follow() as the window's own input when
// the drive changed (held like the user's input while a handler waits
// without input), and follow() before every tick the window is handed.
// Window thread only; `window` and `follower` outlive it.
class DoorFollowing final : public QObject {
public:
    DoorFollowing(QtWindow& window, DoorFollower& follower);
    ~DoorFollowing() override;

private:
    QtWindow& window_;
    DoorFollower& follower_;
    QTimer look_;
    bool posted_ = false; // a follow() is queued as input
};

} // namespace spindl::qt
