#include "app/ChangerDesktop.h"

#include "app/CoverLookup.h"
#include "app/SourceChoice.h"

namespace spindl::app {

ChangerDesktop::ChangerDesktop(ImageChanger* changer, std::map<const DiscToc*, std::string> imagePaths,
                               LoadedInfo loaded, SoundFileOpener openSoundFile)
    : changer_(changer), imagePaths_(std::move(imagePaths)), loaded_(std::move(loaded)),
      openSoundFile_(std::move(openSoundFile))
{
}

Titles ChangerDesktop::disc()
{
    if (!loaded_) return {};
    const DiscInfo& info = loaded_();
    return {info.title, info.performer, info.songwriter};
}

Titles ChangerDesktop::track(int number)
{
    if (!loaded_ || number < 1) return {};
    const DiscInfo& info = loaded_();
    if (static_cast<std::size_t>(number) > info.tracks.size()) return {};
    const TrackInfo& track = info.tracks[static_cast<std::size_t>(number) - 1];
    return {track.title, track.performer, track.songwriter};
}

std::string ChangerDesktop::coverPath()
{
    const DiscToc* loaded = changer_ != nullptr ? changer_->toc() : nullptr;
    if (loaded != coverDisc_) {
        coverDisc_ = loaded;
        const auto image = imagePaths_.find(loaded);
        cover_ = image == imagePaths_.end() ? std::string() : findCover(image->second);
    }
    return cover_;
}

SheetOpener::Outcome ChangerDesktop::open(const std::string& path)
{
    if (changer_ == nullptr) return {Placed::refused, "the player plays a CD drive, which takes no disc images"};
    std::string error;
    auto disc = openDiscImage(path, error, openSoundFile_);
    if (!disc) return {Placed::refused, error};
    imagePaths_[&disc->toc()] = disc->name();
    if (changer_->insert(std::move(disc))) return {Placed::loadedNow, "'" + path + "' is in the player"};
    return {Placed::nextClose, "'" + path + "' goes in at the next close of the door"};
}

} // namespace spindl::app
