#pragma once

#include "drive/disc/DiscSource.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstddef>

namespace spindl {

// The door of a changer that holds a set of discs: it starts closed on slot
// 0; opening it settles for a while, then it is open; closing it takes up the
// next slot, cycling, and settles while the disc spins up. While the door
// moves, a command the other way turns it round at once (closing a door
// still opening takes up the next slot); a command the same way, and opening
// an open door or closing a closed one, change nothing.
//
// Not thread-safe: its owner calls it from one thread at a time.
class ChangerDoor {
public:
    struct Delays {
        Milliseconds open{1000};  // settling after the door opens
        Milliseconds close{2000}; // settling while a disc spins up
    };
    // The shortest times: long enough for the window to show the door move.
    static constexpr Delays hurried{Milliseconds(100), Milliseconds(300)};

    // `count` discs in the set; at least one.
    ChangerDoor(Clock& clock, std::size_t count, Delays delays);

    // The tray now: settling while the door moves, open, or, closed, loaded
    // when `slotHasDisc` says the slot holds one, else empty.
    template <typename SlotHasDisc>
    TrayState tray(SlotHasDisc slotHasDisc) const
    {
        switch (now()) {
        case Door::opening:
        case Door::closing: return TrayState::settling;
        case Door::open: return TrayState::open;
        case Door::closed: break;
        }
        return slotHasDisc(slot_) ? TrayState::loaded : TrayState::empty;
    }
    // Whether the door is closed (settled) now.
    bool closed() const { return now() == Door::closed; }

    // True when the door started moving.
    bool open();
    bool close();

    // The index of the slot last taken up.
    std::size_t slot() const { return slot_; }
    // The set now holds `count` discs (at least as many as before): the next
    // close takes up the slot after this one among them.
    void setSlots(std::size_t count) { slots_ = std::max(count, slots_); }
    // How long the door still moves: zero when it has settled.
    Milliseconds settlesIn() const;
    // The next opening, and the closing after it, settle in the hurried
    // times (or the door's own, when they are shorter).
    void hurryNextCycle() { hurried_ = true; }

private:
    enum class Door { closed, opening, open, closing };

    // The door now: a move whose time is up has finished.
    Door now() const;
    void move(Door to, Milliseconds delay);

    Clock& clock_;
    Delays delays_;
    std::size_t slots_;
    std::size_t slot_ = 0;
    Door door_ = Door::closed;
    Milliseconds settlesAt_{0};
    bool hurried_ = false;
};

} // namespace spindl
