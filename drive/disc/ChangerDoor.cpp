/*
 * Models the door of a disc changer by the clock alone: a move records its target and the time it
 * ends, and no timer runs. Each query works out from the current time whether the move is over,
 * and each accepted close goes on to the next slot.
 */
#include "drive/disc/ChangerDoor.h"

#include <algorithm>
#include <utility>

namespace spindl {

ChangerDoor::ChangerDoor(Clock& clock, std::size_t count, Delays delays)
    : clock_(clock),
      delays_(delays),
      slots_(std::max<std::size_t>(count, 1))
{
}

ChangerDoor::Door ChangerDoor::now() const
{
    // The stored state stays at opening or closing after the move has ended; callers must
    // therefore ask now(), not read door_.
    if ((door_ == Door::opening || door_ == Door::closing) && clock_.now() >= settlesAt_)
        return door_ == Door::opening ? Door::open : Door::closed;
    return door_;
}

bool ChangerDoor::open()
{
    const Door door = now();
    if (door == Door::open || door == Door::opening) return false;
    move(Door::opening, hurried_ ? std::min(delays_.open, hurried.open) : delays_.open);
    return true;
}

bool ChangerDoor::close()
{
    const Door door = now();
    if (door == Door::closed || door == Door::closing) return false;
    // Wraps round: of 3 slots, slot 2 is followed by 0. The constructor's minimum of one slot
    // keeps the divisor from being zero.
    slot_ = (slot_ + 1) % slots_;
    // The hurry covers one open and the close after it, which clears it; min() lets it shorten a
    // delay but never lengthen it.
    move(Door::closing, std::exchange(hurried_, false) ? std::min(delays_.close, hurried.close) : delays_.close);
    return true;
}

void ChangerDoor::move(Door to, Milliseconds delay)
{
    door_ = to;
    settlesAt_ = clock_.now() + delay;
}

Milliseconds ChangerDoor::settlesIn() const
{
    const Door door = now();
    if (door != Door::opening && door != Door::closing) return Milliseconds(0);
    return settlesAt_ - clock_.now();
}

} // namespace spindl
