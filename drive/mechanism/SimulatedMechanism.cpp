#include "drive/mechanism/SimulatedMechanism.h"

#include <algorithm>

namespace spindl {

namespace {

constexpr std::int64_t framesPerSecond = cd::sectorsPerSecond;

} // namespace

SimulatedMechanism::SimulatedMechanism(Clock& clock, std::vector<TraySlot> discs, Delays delays)
    : clock_(clock), delays_(delays)
{
    for (const auto& slot : discs) slots_.push_back(readToc(slot));
    if (slots_.empty()) slots_.emplace_back();
}

std::int64_t SimulatedMechanism::positionAt(Milliseconds now) const
{
    if (transport_ != TransportState::playing) return frame_;
    const std::int64_t elapsed = std::max<std::int64_t>(0, (now - playStartedAt_).count());
    const std::int64_t remaining = playEnd_ - frame_;
    // Well past the end: no need to multiply (and nothing can overflow).
    if (elapsed / 1000 > remaining) return playEnd_;
    return std::min(playEnd_, frame_ + elapsed * framesPerSecond / 1000);
}

Milliseconds SimulatedMechanism::playEndsAt() const
{
    // The first millisecond at which positionAt() reaches the end point.
    const std::int64_t remaining = playEnd_ - frame_;
    return playStartedAt_ + Milliseconds((remaining * 1000 + framesPerSecond - 1) / framesPerSecond);
}

void SimulatedMechanism::settle(Milliseconds now)
{
    if ((door_ == Door::opening || door_ == Door::closing) && now >= doorSettlesAt_) {
        door_ = door_ == Door::opening ? Door::open : Door::closed;
    }
    if (transport_ == TransportState::playing && positionAt(now) >= playEnd_) {
        frame_ = playEnd_;
        transport_ = TransportState::stopped;
    }
}

DriveStatus SimulatedMechanism::status()
{
    const Milliseconds now = clock_.now();
    settle(now);
    switch (door_) {
    case Door::opening:
    case Door::closing: return {TrayState::settling, TransportState::stopped, 0};
    case Door::open: return {TrayState::open, TransportState::stopped, 0};
    case Door::closed: break;
    }
    if (!slots_[slot_]) return {TrayState::empty, TransportState::stopped, 0};
    return {TrayState::loaded, transport_, positionAt(now)};
}

const DiscToc* SimulatedMechanism::toc() const
{
    if (door_ != Door::closed || !slots_[slot_]) return nullptr;
    return &*slots_[slot_];
}

void SimulatedMechanism::play(std::optional<std::int64_t> from, std::int64_t to)
{
    const Milliseconds now = clock_.now();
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
    moveDoor(Door::opening, delays_.open);
    return true;
}

bool SimulatedMechanism::closeDoor()
{
    slot_ = (slot_ + 1) % slots_.size();
    moveDoor(Door::closing, delays_.close);
    return true;
}

void SimulatedMechanism::moveDoor(Door moving, Milliseconds delay)
{
    transport_ = TransportState::stopped;
    frame_ = 0;
    door_ = moving;
    doorSettlesAt_ = clock_.now() + delay;
}

Milliseconds SimulatedMechanism::steadyFor()
{
    const Milliseconds now = clock_.now();
    settle(now);
    if (door_ == Door::opening || door_ == Door::closing) return doorSettlesAt_ - now;
    if (transport_ == TransportState::playing) return playEndsAt() - now;
    return Milliseconds::max();
}

} // namespace spindl
