#pragma once

#include "drive/CdFormat.h"
#include "drive/cdaudio/CdAudioDevice.h"
#include "drive/disc/BuiltInDisc.h"
#include "drive/disc/ChangerDoor.h"
#include "platform/Clock.h"
#include "platform/MciErrors.h"

#include <cstddef>
#include <vector>

namespace spindl {

class SimulatedMechanism;

// The embedded CD drive: the cdaudio device over a simulated mechanism, a
// state machine over the clock that answers the "cdaudio" command texts as a
// real drive does. Play runs in time and stops at its end point; the door
// takes time to open and to spin a disc up. Nothing is heard.
class VirtualDrive final : public CdAudioDevice {
public:
    struct Options {
        Milliseconds latency{1};    // cost of every call, spent on the clock
        ChangerDoor::Delays door{}; // "not ready" while the door moves and a disc spins up
    };

    // The drive holds `discs[0]` with the door closed; each close of the door
    // takes up the next slot of `discs`, cycling.
    VirtualDrive(Clock& clock, std::vector<TraySlot> discs, Options options);
    explicit VirtualDrive(Clock& clock) : VirtualDrive(clock, builtInDiscs(), Options{}) {}

    // The index into the disc set of the slot last taken up (a read-out for
    // tests, like those of CdAudioDevice).
    std::size_t traySlot() const;

private:
    SimulatedMechanism* simulated_;
};

} // namespace spindl
