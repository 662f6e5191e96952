#pragma once

#include "app/BackgroundWork.h"
#include "app/SourceChoice.h"
#include "bindings/media/DiscOpener.h"
#include "drive/disc/CdromSystem.h"
#include "drive/disc/SoundFile.h"
#include "drive/disc/SourceSwitch.h"
#include "platform/Clock.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace spindl::app {

// The node `path` leads to, its links followed; `path` itself when that
// cannot be told.
std::string canonicalNode(const std::string& path);

// What the player plays, in a drive bay (SourceSwitch) that takes another
// source with a cycle of the door: the disc images or built-in discs of a
// changer, or a CD drive. It plays what the desktop hands over (DiscOpener)
// and the drive the user chooses, and tells the desktop which image is in.
//
// Handed over: disc images are read and checked as at start
// (openDiscImage), a drive's node opened (openCdromDrive), on a thread of
// their own; a refusal is the one line, and nothing changes. Good discs go
// into the changer that plays, behind its door (ImageChanger::insertNext),
// or, while a drive plays, into a new changer named next in the bay; a
// drive is named next. Then the window's clicks put the first in
// (Window::changeDisc). The drive that plays already changes nothing.
//
// The cover: the picture beside the loaded disc's sheet or sound file, or
// in its folder (findCover), looked for when the image is read.
//
// Contract: called on the window's thread only; what runs on the threads
// of their own touches nothing of this object's.
class PlayerSources final : public DiscOpener {
public:
    // Queues the window's clicks that take up the disc behind the door, and
    // then Play when `thenPlay` (QtWindow::queueDiscChange).
    using ChangeDisc = std::function<void(bool thenPlay)>;

    // Opens what is handed over through `work`, whose answers come as the
    // window's input (so never while a handler waits for the door). `clock`
    // and `system` outlive any work started; `work` may end before this
    // object, which then takes no more answers.
    PlayerSources(Clock& clock, OpenedSource opened, BackgroundWork& work, ChangeDisc changeDisc,
                  CdromSystem& system = linuxCdromSystem(), SoundFileOpener openSoundFile = openSoundFileThroughModule);

    // The bay the drive plays; it lives as long as this object.
    DiscSource& source() { return bay_; }

    // Whether a changer plays (disc images or the built-in discs), not a CD drive.
    bool playsImages() const;
    // The device node of the CD drive that plays; empty while a changer plays.
    std::string drive() const;
    // The loaded disc's image (sheet, folder or sound file); empty for none
    // (a built-in disc, a CD drive).
    std::string loadedImage() const;
    // The absolute path of the picture of its cover; empty when there is none.
    std::string coverPath() const;

    // As DiscOpener says, the first disc playing once it is in.
    void open(const std::vector<std::string>& sources, Done done) override;
    // The CD drive at `node` comes in as a disc does when the door closes,
    // without Play.
    void chooseDrive(const std::string& node, Done done);

private:
    struct Image {
        std::string path;
        std::string cover;
    };
    struct Opened;

    void take(const std::vector<std::string>& sources, bool thenPlay, Done done);
    void takeUp(Opened& opened, bool thenPlay, const Done& done);
    const Image* loaded() const;

    Clock& clock_;
    BackgroundWork& work_;
    ChangeDisc changeDisc_;
    CdromSystem& system_;
    SoundFileOpener openSoundFile_;
    SourceSwitch bay_;
    // The image and cover of each disc a changer holds, by its table of contents.
    std::map<const DiscToc*, Image> images_;
};

} // namespace spindl::app
