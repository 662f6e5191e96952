/*
 * Presents a row of disc images as a drive whose door takes time to move; each close steps to the
 * next slot. No thread or timer finishes a move: the calls that lock moving_ do it through
 * settle() once settlesAt_ is reached. read() takes no lock and sees only the pointer publish()
 * stored, so after a close it reports no disc until one of those calls has settled the door.
 */
#include "platform/disc/ImageChanger.h"

#include <algorithm>

namespace spindl {

ImageChanger::ImageChanger(Clock& clock, std::vector<std::unique_ptr<DiscImage>> slots, Options options)
    : clock_(clock), options_(options), slots_(std::move(slots))
{
    // At least one slot, even if empty, keeps slots_[slot_] and the modulo in closeTray() valid.
    if (slots_.empty()) slots_.emplace_back();
    // An image without tracks reads as no disc, as in the virtual drive.
    for (auto& image : slots_) {
        if (image && image->toc().tracks.empty()) image.reset();
    }
    publish();
}

void ImageChanger::settle()
{
    if ((door_ == Door::opening || door_ == Door::closing) && clock_.now() >= settlesAt_) {
        door_ = door_ == Door::opening ? Door::open : Door::closed;
        publish();
    }
}

void ImageChanger::publish()
{
    readable_.store(door_ == Door::closed ? slots_[slot_].get() : nullptr, std::memory_order_release);
}

TrayState ImageChanger::tray()
{
    const std::lock_guard lock(moving_);
    settle();
    switch (door_) {
    case Door::opening:
    case Door::closing: return TrayState::settling;
    case Door::open: return TrayState::open;
    case Door::closed: break;
    }
    return slots_[slot_] ? TrayState::loaded : TrayState::empty;
}

const DiscToc* ImageChanger::toc()
{
    const std::lock_guard lock(moving_);
    settle();
    const DiscImage* image = door_ == Door::closed ? slots_[slot_].get() : nullptr;
    return image ? &image->toc() : nullptr;
}

ReadStatus ImageChanger::read(std::int64_t first, int count, std::span<std::byte> out)
{
    DiscImage* image = readable_.load(std::memory_order_acquire);
    if (!image) {
        std::fill(out.begin(), out.end(), std::byte{0});
        return ReadStatus::noDisc;
    }
    return image->read(first, count, out);
}

bool ImageChanger::insert(std::unique_ptr<DiscImage> image)
{
    if (!image || image->toc().tracks.empty()) return false;
    const std::lock_guard lock(moving_);
    settle();
    if (door_ == Door::closed && !slots_[slot_]) {
        slots_[slot_] = std::move(image);
        publish();
        return true;
    }
    // Goes right behind the current slot, so the next close loads it; of several queued, the
    // latest comes first. Only the owning pointers shift, so readable_ stays valid.
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(slot_ + 1), std::move(image));
    return false;
}

bool ImageChanger::openTray()
{
    const std::lock_guard lock(moving_);
    settle();
    if (door_ == Door::open || door_ == Door::opening) return true;
    door_ = Door::opening;
    settlesAt_ = clock_.now() + options_.openDelay;
    // Withdraws the disc from read() as soon as the door starts to open.
    publish();
    return true;
}

bool ImageChanger::closeTray()
{
    const std::lock_guard lock(moving_);
    settle();
    if (door_ == Door::closed || door_ == Door::closing) return true;
    // With 3 slots, slot 2 wraps to 0; a single slot loads its own disc again.
    slot_ = (slot_ + 1) % slots_.size();
    door_ = Door::closing;
    settlesAt_ = clock_.now() + options_.closeDelay;
    publish();
    return true;
}

} // namespace spindl
