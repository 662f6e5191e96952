/*
 * Answers which image and cover belong to the disc in the tray, and puts newly opened images into
 * the changer. A map from each disc's table of contents, by address, to its image name links the
 * two: open() adds to it, loadedImage() reads it, and coverPath() searches from what loadedImage()
 * finds.
 */
#include "app/ChangerDesktop.h"

#include "app/CoverLookup.h"
#include "app/SourceChoice.h"

namespace spindl::app {

ChangerDesktop::ChangerDesktop(ImageChanger* changer, std::map<const DiscToc*, std::string> imagePaths,
                               SoundFileOpener openSoundFile)
    : changer_(changer), imagePaths_(std::move(imagePaths)), openSoundFile_(std::move(openSoundFile))
{
}

std::string ChangerDesktop::loadedImage()
{
    const auto image = imagePaths_.find(changer_ != nullptr ? changer_->toc() : nullptr);
    return image == imagePaths_.end() ? std::string() : image->second;
}

std::string ChangerDesktop::coverPath()
{
    const DiscToc* loaded = changer_ != nullptr ? changer_->toc() : nullptr;
    if (loaded != coverDisc_) {
        coverDisc_ = loaded;
        const std::string image = loadedImage();
        cover_ = image.empty() ? std::string() : findCover(image);
    }
    return cover_;
}

SheetOpener::Outcome ChangerDesktop::open(const std::string& path)
{
    if (changer_ == nullptr) return {Placed::refused, "the player plays a CD drive, which takes no disc images"};
    std::string error;
    auto disc = openDiscImage(path, error, openSoundFile_);
    if (!disc) return {Placed::refused, error};
    // Noted before insert(), because the disc is moved away there and its name can no longer be
    // asked here.
    imagePaths_[&disc->toc()] = disc->name();
    if (changer_->insert(std::move(disc))) return {Placed::loadedNow, "'" + path + "' is in the player"};
    return {Placed::nextClose, "'" + path + "' goes in at the next close of the door"};
}

} // namespace spindl::app
