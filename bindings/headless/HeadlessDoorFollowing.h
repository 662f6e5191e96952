#pragma once

#include "bindings/door/DoorFollower.h"
#include "bindings/headless/HeadlessToolkit.h"

#include <memory>

namespace spindl {

// The drive's door followed on the headless toolkit, as qt::DoorFollowing
// does it in the Qt window: every DoorFollower::interval of simulated time a
// look at the drive, which runs follow() as a scripted action (at top level,
// or nested in a handler that lets events through) when the drive changed,
// and follow() before every tick. `toolkit` and `follower` outlive it.
class HeadlessDoorFollowing {
public:
    HeadlessDoorFollowing(HeadlessToolkit& toolkit, DoorFollower& follower);
    ~HeadlessDoorFollowing();
    HeadlessDoorFollowing(const HeadlessDoorFollowing&) = delete;
    HeadlessDoorFollowing& operator=(const HeadlessDoorFollowing&) = delete;

private:
    void lookLater();

    HeadlessToolkit& toolkit_;
    DoorFollower& follower_;
    // Shared with the actions queued on the toolkit, which cannot be taken
    // back: false once this is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace spindl
