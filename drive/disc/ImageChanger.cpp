#include "drive/disc/ImageChanger.h"

#include <algorithm>

namespace spindl {

ImageChanger::ImageChanger(Clock& clock, std::vector<std::unique_ptr<DiscImage>> slots, ChangerDoor::Delays delays)
    : slots_(withDiscs(std::move(slots))), door_(clock, slots_.size(), delays)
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
    readable_.store(loaded(), std::memory_order_release);
}

TrayState ImageChanger::tray()
{
    publish();
    return door_.tray([this](std::size_t slot) { return slots_[slot] != nullptr; });
}

const DiscToc* ImageChanger::toc()
{
    publish();
    const DiscImage* image = loaded();
    return image ? &image->toc() : nullptr;
}

DiscInfo ImageChanger::info()
{
    const DiscImage* image = loaded();
    return image ? image->info() : DiscInfo{};
}

DiscImage* ImageChanger::loaded() const
{
    return door_.closed() ? slots_[door_.slot()].get() : nullptr;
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

bool ImageChanger::openTray()
{
    door_.open();
    publish();
    return true;
}

bool ImageChanger::closeTray()
{
    door_.close();
    publish();
    return true;
}

} // namespace spindl
