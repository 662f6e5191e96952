#pragma once

#include "bindings/media/SheetOpener.h"
#include "drive/disc/CueDisc.h"
#include "drive/disc/ImageChanger.h"

#include <map>
#include <string>

namespace spindl::app {

// The player's disc images as the desktop sees them: the image and the
// cover of the disc in the changer's tray, and disc images handed over from
// the desktop put behind its door.
//
// Cover: the picture beside the loaded disc's sheet or sound file, or in
// its folder (findCover), looked up once per disc.
//
// Disc images: a sheet, a folder or a sound file is read and checked as at
// start (openDiscImage); a good one goes into the changer
// (ImageChanger::insert), a bad one is refused with the one line it gives
// and changes nothing. Without a changer (a CD drive plays) every image is
// refused.
//
// Called on the window's thread only, as SheetOpener says.
class ChangerDesktop final : public SheetOpener {
public:
    // `changer` (may be null) outlives this object; `imagePaths` names the
    // image (sheet, folder or sound file) of each disc already in it, by its
    // table of contents.
    ChangerDesktop(ImageChanger* changer, std::map<const DiscToc*, std::string> imagePaths,
                   SoundFileOpener openSoundFile = openSoundFileThroughModule);

    // The loaded disc's image (sheet, folder or sound file); empty for none
    // (a built-in disc, a CD drive).
    std::string loadedImage();
    // The absolute path of the picture of its cover; empty when there is none.
    std::string coverPath();

    Outcome open(const std::string& path) override;

private:
    ImageChanger* changer_;
    std::map<const DiscToc*, std::string> imagePaths_;
    SoundFileOpener openSoundFile_;
    const DiscToc* coverDisc_ = nullptr; // the disc `cover_` was looked up for
    std::string cover_;
};

} // namespace spindl::app
