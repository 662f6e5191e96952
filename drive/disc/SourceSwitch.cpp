/*
 * Forwards calls to the playing source and swaps it for the one named next when the door closes.
 * Opening with a source waiting only raises `setAside_`, which makes the bay read open and empty
 * until closeTray() installs the replacement.
 */
#include "drive/disc/SourceSwitch.h"

#include <algorithm>

namespace spindl {

SourceSwitch::SourceSwitch(std::unique_ptr<DiscSource> first) : owned_(std::move(first)), playing_(owned_.get()) {}

void SourceSwitch::switchAtNextDoor(std::unique_ptr<DiscSource> next)
{
    const std::lock_guard lock(nextLock_);
    next_ = std::move(next);
}

TrayState SourceSwitch::tray()
{
    // Replaced sources are destroyed here rather than in closeTray(), so a reference from
    // playing() outlives the swap until this call.
    retired_.clear();
    return setAside_ ? TrayState::open : owned_->tray();
}

const DiscToc* SourceSwitch::toc()
{
    return setAside_ ? nullptr : owned_->toc();
}

DiscInfo SourceSwitch::info()
{
    return setAside_ ? DiscInfo{} : owned_->info();
}

ReadResult SourceSwitch::read(std::int64_t first, int count, std::span<std::byte> out)
{
    if (!setAside_) return owned_->read(first, count, out);
    std::fill(out.begin(), out.end(), std::byte{0});
    return ReadResult::withoutDisc();
}

bool SourceSwitch::openTray()
{
    {
        const std::lock_guard lock(nextLock_);
        if (next_) {
            setAside_ = true;
            return true;
        }
    }
    return owned_->openTray();
}

bool SourceSwitch::closeTray()
{
    std::unique_ptr<DiscSource> next;
    {
        const std::lock_guard lock(nextLock_);
        // Taken out under the lock, which is released before the door moves, so naming another
        // source need not wait for it.
        next = std::move(next_);
    }
    if (next) {
        // The total told so far becomes the base for the new source's own count: 3 before and 1
        // since gives 4.
        earlierByHand_ = changesByHand_;
        retired_.push_back(std::move(owned_));
        owned_ = std::move(next);
        playing_.store(owned_.get(), std::memory_order_release);
    }
    setAside_ = false;
    return owned_->closeTray();
}

std::string SourceSwitch::lastError() const
{
    return owned_->lastError();
}

Milliseconds SourceSwitch::settlesIn()
{
    return setAside_ ? Milliseconds(0) : owned_->settlesIn();
}

std::uint64_t SourceSwitch::changesByHand()
{
    if (!setAside_) changesByHand_ = earlierByHand_ + owned_->changesByHand();
    return changesByHand_;
}

} // namespace spindl
