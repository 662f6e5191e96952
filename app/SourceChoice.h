#pragma once

#include "drive/disc/CdromSystem.h"
#include "drive/disc/CueDisc.h"
#include "drive/disc/DiscSource.h"
#include "drive/disc/ImageChanger.h"
#include "platform/Clock.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spindl::app {

// What the player plays, as SPINDL_CDAUDIO or its one argument names it:
// "auto", "virtual", a CD drive's device path, or disc images: a CUE sheet,
// a folder, a sound file, or CUE sheets joined by ':'.
struct SourceChoice {
    enum class Kind { automatic, builtIn, drive, images };
    Kind kind = Kind::automatic;
    // With Kind::drive, the drive; with Kind::automatic, the drive to try
    // first (the one chosen last), empty for none.
    std::string drive;
    // With Kind::images, in the order of the disc set: sheets, folders, and
    // sound files that no sheet beside them names.
    std::vector<std::string> images;
};

// Reads a choice; nullopt with `error` set to one line when it names none.
// A file URI (file:///music/a.cue) names its local file. A text that names
// an existing file or folder is that, colons and all: a sheet when it ends
// in ".cue" (any case), a folder as it is, and a disc image's data (.bin or
// a sound file) as discOfFile finds it. Otherwise paths (or file URIs)
// ending in ".cue" joined by ':' are a disc set. Anything else that is not
// "auto" or "virtual" is taken as a drive's path.
std::optional<SourceChoice> readSourceChoice(std::string_view text, std::string& error);
// The choice of the command line's sources: none is auto, one is read as
// above, and several are a disc set of disc images (sheets, folders, sound
// files, or their file URIs) in their order.
std::optional<SourceChoice> readSourceChoice(const std::vector<std::string>& texts, std::string& error);

// Opens one of a choice's disc images, as readSourceChoice found it: a CUE
// sheet (CueDisc::open), a folder (openFolderDisc: the one sheet it holds,
// else its sound files), or a sound file no sheet names (openSoundFileDisc:
// a disc of one track). Null with `error` set to one line when it cannot.
// Every file is opened once, without blocking.
std::unique_ptr<CueDisc> openDiscImage(const std::string& image, std::string& error,
                                       const SoundFileOpener& openSoundFile = openSoundFileThroughModule);

// An opened source, and the line to tell the user which one plays (only for
// "auto", which has to say what it found), and the lines that tell what of
// the sheets was skipped or mended to play them.
struct OpenedSource {
    std::unique_ptr<DiscSource> source;
    std::string said;
    std::vector<std::string> warnings;
    // The changer `source` is, for sheets and the built-in discs; null for
    // a CD drive.
    ImageChanger* changer = nullptr;
    // The image each disc of the changer was read from (its sheet, its
    // folder or its one sound file), by its contents.
    std::map<const DiscToc*, std::string> imagePaths;
};

// Opens the choice: a drive through `system`'s CD-ROM calls, disc images and
// the built-in discs in a changer on `clock` (closing its door takes up the next
// disc of the set). nullopt with `error` set to one line when it cannot.
std::optional<OpenedSource> openSource(const SourceChoice& choice, Clock& clock, std::string& error,
                                       CdromSystem& system = linuxCdromSystem());

} // namespace spindl::app
