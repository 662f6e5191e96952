/*
 * Follows the drive before each tick through a hook, and also from a queued look that queues its
 * successor.
 */
#include "bindings/headless/HeadlessDoorFollowing.h"

namespace spindl {

HeadlessDoorFollowing::HeadlessDoorFollowing(HeadlessToolkit& toolkit, DoorFollower& follower)
    : toolkit_(toolkit),
      follower_(follower)
{
    toolkit_.beforeTick = [this] { follower_.follow(); };
    lookLater();
}

HeadlessDoorFollowing::~HeadlessDoorFollowing()
{
    *alive_ = false;
    toolkit_.beforeTick = {};
}

void HeadlessDoorFollowing::lookLater()
{
    toolkit_.at(DoorFollower::interval, [this, alive = alive_] {
        // The action's own copy of the pointer keeps the flag readable after destruction.
        if (!*alive) return;
        if (follower_.changed()) follower_.follow();
        lookLater();
    });
}

} // namespace spindl
