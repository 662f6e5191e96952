#pragma once

#include "platform/Clock.h"
#include "drive/mechanism/DriveMechanism.h"
#include "drive/disc/Disc.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace spindl {

// A drive mechanism that only models time: a play runs on the clock from its
// start to its end point, the door takes its time to open and to spin a disc
// up, and each close of the door takes up the next slot of a set of discs.
// Nothing is read and nothing is heard.
class SimulatedMechanism final : public DriveMechanism {
public:
    struct Delays {
        Milliseconds open{1000};  // the tray settles this long after the door opens
        Milliseconds close{2000}; // ... and this long after it closes (spin-up)
    };

    // The drive holds `discs[0]` with the door closed; each close of the
    // door takes up the next slot, cycling. No slots reads as one empty slot.
    SimulatedMechanism(Clock& clock, std::vector<TraySlot> discs, Delays delays);

    DriveStatus status() override;
    const DiscToc* toc() const override;
    void play(std::optional<std::int64_t> from, std::int64_t to) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(std::int64_t frame) override;
    bool openDoor() override;
    bool closeDoor() override;
    void setChannels(Channels) override {}
    Milliseconds steadyFor() override;

    // The index into the disc set of the slot last taken up.
    std::size_t traySlot() const { return slot_; }

private:
    enum class Door { closed, opening, open, closing };

    // The frame the drive stands at `now`.
    std::int64_t positionAt(Milliseconds now) const;
    // Brings the door and the play up to `now`.
    void settle(Milliseconds now);
    // Stops the play and sets the door moving; it settles after `delay`.
    void moveDoor(Door moving, Milliseconds delay);
    // When a play that runs on from now reaches its end point.
    Milliseconds playEndsAt() const;

    Clock& clock_;
    Delays delays_;
    std::vector<std::optional<DiscToc>> slots_;
    std::size_t slot_ = 0;
    Door door_ = Door::closed;
    Milliseconds doorSettlesAt_{0};
    TransportState transport_ = TransportState::stopped;
    std::int64_t frame_ = 0;   // the position; while playing, the frame the play started from
    std::int64_t playEnd_ = 0; // end point while playing or paused
    Milliseconds playStartedAt_{0};
};

} // namespace spindl
