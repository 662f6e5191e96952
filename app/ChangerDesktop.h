#pragma once

#include "bindings/media/DiscTitles.h"
#include "bindings/media/SheetOpener.h"
#include "drive/disc/CueDisc.h"
#include "drive/disc/ImageChanger.h"

#include <functional>
#include <map>
#include <string>

namespace spindl::app {

// The player's disc images as the desktop sees them: the titles and cover
// of the disc in the changer's tray, and disc images handed over from the
// desktop put behind its door.
//
// Titles: the disc's and the tracks' titles are those the drive read with
// the loaded disc's table of contents (a sheet's, a folder's tags, or a CD's
// CD-Text; empty where there are none, so a track shows as "Track N"); the
// cover is the picture beside the loaded disc's sheet or sound file, or in
// its folder (findCover), looked up once per disc.
//
// Disc images: a sheet, a folder or a sound file is read and checked as at
// start (openDiscImage); a good one goes into the changer
// (ImageChanger::insert), a bad one is refused with the one line it gives
// and changes nothing. Without a changer (a CD drive plays) every image is
// refused.
//
// Called on the window's thread only, as DiscTitles and SheetOpener say.
class ChangerDesktop final : public DiscTitles, public SheetOpener {
public:
    // The titles of the disc the drive has loaded, asked on the window's thread.
    using LoadedInfo = std::function<const DiscInfo&()>;

    // `changer` (may be null) outlives this object; `imagePaths` names the
    // image (sheet, folder or sound file) of each disc already in it, by its
    // table of contents.
    ChangerDesktop(ImageChanger* changer, std::map<const DiscToc*, std::string> imagePaths, LoadedInfo loaded,
                   SoundFileOpener openSoundFile = openSoundFileThroughModule);

    Titles disc() override;
    Titles track(int number) override;
    std::string coverPath() override;

    Outcome open(const std::string& path) override;

private:
    ImageChanger* changer_;
    std::map<const DiscToc*, std::string> imagePaths_;
    LoadedInfo loaded_;
    SoundFileOpener openSoundFile_;
    const DiscToc* coverDisc_ = nullptr; // the disc `cover_` was looked up for
    std::string cover_;
};

} // namespace spindl::app
