/*
 * Presents a set of disc images as one drive. The door decides which slot is taken up and whether
 * it is closed, the slots own the images, and an atomic pointer hands the current image to the
 * reader. tray(), toc() and the door moves refresh that pointer under the lock, while read() takes
 * no lock and uses whatever was last published.
 */
#include "drive/disc/ImageChanger.h"

#include <algorithm>
#include <iterator>

namespace spindl {

// slots_ is declared before door_, so the door gets the count after withDiscs() has made it at
// least 1.
ImageChanger::ImageChanger(Clock& clock, std::vector<std::unique_ptr<DiscImage>> slots, ChangerDoor::Delays delays)
    : slots_(withDiscs(std::move(slots))),
      door_(clock, slots_.size(), delays)
{
    publish();
}

std::vector<std::unique_ptr<DiscImage>> ImageChanger::withDiscs(std::vector<std::unique_ptr<DiscImage>> slots)
{
    if (slots.empty()) slots.emplace_back();
    // An image without tracks reads as no disc, as in the virtual drive.
    for (auto& image : slots) {
        if (image && image->toc().tracks.empty()) image.reset();
    }
    return slots;
}

void ImageChanger::publish()
{
    // The release store pairs with the acquire load in read().
    readable_.store(loaded(), std::memory_order_release);
}

TrayState ImageChanger::tray()
{
    const std::lock_guard lock(moving_);
    publish();
    return door_.tray([this](std::size_t slot) { return slots_[slot] != nullptr; });
}

const DiscToc* ImageChanger::toc()
{
    const std::lock_guard lock(moving_);
    publish();
    const DiscImage* image = loaded();
    return image ? &image->toc() : nullptr;
}

DiscInfo ImageChanger::info()
{
    const std::lock_guard lock(moving_);
    const DiscImage* image = loaded();
    return image ? image->info() : DiscInfo{};
}

DiscImage* ImageChanger::loaded() const
{
    return door_.closed() ? slots_[door_.slot()].get() : nullptr;
}

ReadResult ImageChanger::read(std::int64_t first, int count, std::span<std::byte> out)
{
    DiscImage* image = readable_.load(std::memory_order_acquire);
    if (!image) {
        std::fill(out.begin(), out.end(), std::byte{0});
        return ReadResult::withoutDisc();
    }
    return image->read(first, count, out);
}

bool ImageChanger::insertNext(std::vector<std::unique_ptr<DiscImage>> images)
{
    const auto trackless = [](const std::unique_ptr<DiscImage>& image) {
        return !image || image->toc().tracks.empty();
    };
    if (images.empty() || std::any_of(images.begin(), images.end(), trackless)) return false;
    const std::lock_guard lock(moving_);
    const auto after = slots_.begin() + static_cast<std::ptrdiff_t>(door_.slot() + 1);
    // With A, B, C and slot 0 taken up, inserting X, Y gives A, X, Y, B, C. The taken slot keeps
    // its index, and only the owning pointers move, so the published image and toc() pointers stay
    // valid.
    slots_.insert(after, std::make_move_iterator(images.begin()), std::make_move_iterator(images.end()));
    door_.setSlots(slots_.size());
    door_.hurryNextCycle();
    return true;
}

Milliseconds ImageChanger::settlesIn()
{
    const std::lock_guard lock(moving_);
    return door_.settlesIn();
}

bool ImageChanger::openTray()
{
    const std::lock_guard lock(moving_);
    door_.open();
    publish();
    return true;
}

bool ImageChanger::closeTray()
{
    const std::lock_guard lock(moving_);
    door_.close();
    // While the disc still spins up this publishes null; a later tray() or toc() hands over the
    // image.
    publish();
    return true;
}

} // namespace spindl
