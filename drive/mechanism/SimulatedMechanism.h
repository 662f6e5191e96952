#pragma once

#include "drive/CdFormat.h"
#include "drive/disc/ChangerDoor.h"
#include "drive/mechanism/DriveMechanism.h"
#include "platform/Clock.h"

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
    // The drive holds `discs[0]` with the door closed; each close of the
    // door takes up the next slot, cycling (ChangerDoor). No slots reads as
    // one empty slot; a table of contents is read as readableToc() reads it.
    SimulatedMechanism(Clock& clock, std::vector<TraySlot> discs, ChangerDoor::Delays delays);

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
    std::size_t traySlot() const { return door_.slot(); }

private:
    // The frame the drive stands at `now`.
    std::int64_t positionAt(Milliseconds now) const;
    // Brings the play up to `now`: one that reached its end point stops there.
    void settle(Milliseconds now);
    // The door took a command: the play stops, at frame 0.
    bool doorMoved();
    // When a play that runs on from now reaches its end point.
    Milliseconds playEndsAt() const;

    Clock& clock_;
    std::vector<TraySlot> slots_;
    ChangerDoor door_;
    TransportState transport_ = TransportState::stopped;
    std::int64_t frame_ = 0;   // the position; while playing, the frame the play started from
    std::int64_t playEnd_ = 0; // end point while playing or paused
    Milliseconds playStartedAt_{0};
};

} // namespace spindl
