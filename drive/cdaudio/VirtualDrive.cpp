#include "drive/cdaudio/VirtualDrive.h"

#include "drive/mechanism/SimulatedMechanism.h"

namespace spindl {

namespace {

std::unique_ptr<SimulatedMechanism> simulated(Clock& clock, std::vector<TraySlot> discs,
                                              const VirtualDrive::Options& options)
{
    return std::make_unique<SimulatedMechanism>(clock, std::move(discs), options.door);
}

} // namespace

// The base is built first, so mechanism() already returns the SimulatedMechanism the cast relies
// on.
VirtualDrive::VirtualDrive(Clock& clock, std::vector<TraySlot> discs, Options options)
    : CdAudioDevice(clock, simulated(clock, std::move(discs), options), {options.latency}),
      simulated_(static_cast<SimulatedMechanism*>(&mechanism()))
{
}

std::size_t VirtualDrive::traySlot() const
{
    return simulated_->traySlot();
}

} // namespace spindl
