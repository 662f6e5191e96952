/*
 * Models a drive purely by arithmetic on the clock: a play is stored as a start frame, an end
 * frame and a start time, and the position is worked out from these when asked. No timer ends a
 * play, so status() and steadyFor() first call settle(), which turns a play that has run out into
 * a stop at its end frame. The door keeps its own timing and picks the slot whose table of
 * contents toc() returns.
 */
#include "drive/mechanism/SimulatedMechanism.h"

#include <algorithm>

namespace spindl {

namespace {

std::vector<TraySlot> readable(const std::vector<TraySlot>& discs)
{
    std::vector<TraySlot> slots;
    // A disc that cannot be read stays as an empty slot, so the door's slot numbers still match
    // this vector.
    for (const auto& slot : discs) slots.push_back(slot ? readableToc(*slot) : std::nullopt);
    // toc() indexes by the door's slot, so there must be at least one entry.
    if (slots.empty()) slots.emplace_back();
    return slots;
}

} // namespace

SimulatedMechanism::SimulatedMechanism(Clock& clock, std::vector<TraySlot> discs, ChangerDoor::Delays delays)
    : clock_(clock),
      slots_(readable(discs)),
      door_(clock, slots_.size(), delays)
{
}

std::int64_t SimulatedMechanism::positionAt(Milliseconds now) const
{
    if (transport_ != TransportState::playing) return frame_;
    const std::int64_t elapsed = std::max<std::int64_t>(0, (now - playStartedAt_).count());
    const std::int64_t remaining = playEnd_ - frame_;
    // Well past the end: no need to multiply (and nothing can overflow).
    if (elapsed / 1000 > remaining) return playEnd_;
    return std::min(playEnd_, frame_ + cd::framesIn(elapsed));
}

Milliseconds SimulatedMechanism::playEndsAt() const
{
    // The first millisecond at which positionAt() reaches the end point.
    const std::int64_t remaining = playEnd_ - frame_;
    return playStartedAt_ + Milliseconds(cd::millisecondsToReach(remaining));
}

void SimulatedMechanism::settle(Milliseconds now)
{
    // Until the end is recorded here, frame_ still holds the frame the play started from.
    if (transport_ == TransportState::playing && positionAt(now) >= playEnd_) {
        frame_ = playEnd_;
        transport_ = TransportState::stopped;
    }
}

DriveStatus SimulatedMechanism::status()
{
    const Milliseconds now = clock_.now();
    settle(now);
    const TrayState tray = door_.tray([this](std::size_t slot) { return slots_[slot].has_value(); });
    if (tray != TrayState::loaded) return {tray, TransportState::stopped, 0};
    return {TrayState::loaded, transport_, positionAt(now)};
}

const DiscToc* SimulatedMechanism::toc() const
{
    const TraySlot& slot = slots_[door_.slot()];
    return door_.closed() && slot ? &*slot : nullptr;
}

void SimulatedMechanism::play(std::optional<std::int64_t> from, std::int64_t to)
{
    const Milliseconds now = clock_.now();
    // Must come before the lines below: positionAt() works from the old end point, start time and
    // state.
    frame_ = from ? *from : positionAt(now);
    playEnd_ = to;
    playStartedAt_ = now;
    transport_ = TransportState::playing;
}

void SimulatedMechanism::pause()
{
    frame_ = positionAt(clock_.now());
    transport_ = TransportState::paused;
}

void SimulatedMechanism::resume()
{
    // frame_ already holds the paused position, so restarting the clock here leaves the pause
    // uncounted.
    playStartedAt_ = clock_.now();
    transport_ = TransportState::playing;
}

void SimulatedMechanism::stop()
{
    frame_ = positionAt(clock_.now());
    transport_ = TransportState::stopped;
}

void SimulatedMechanism::seek(std::int64_t frame)
{
    frame_ = frame;
    transport_ = TransportState::stopped;
}

bool SimulatedMechanism::openDoor()
{
    door_.open();
    return doorMoved();
}

bool SimulatedMechanism::closeDoor()
{
    door_.close();
    return doorMoved();
}

bool SimulatedMechanism::doorMoved()
{
    transport_ = TransportState::stopped;
    frame_ = 0;
    return true;
}

Milliseconds SimulatedMechanism::steadyFor()
{
    const Milliseconds now = clock_.now();
    settle(now);
    // A moving door comes first, since its settling changes the status before anything else can.
    if (const Milliseconds moving = door_.settlesIn(); moving > Milliseconds(0)) return moving;
    if (transport_ == TransportState::playing) return playEndsAt() - now;
    return Milliseconds::max();
}

} // namespace spindl
