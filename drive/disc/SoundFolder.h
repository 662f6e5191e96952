#pragma once

#include "drive/disc/CueDisc.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spindl {

// What a folder holds that makes a disc, by the names of its entries: its
// CUE sheets (.cue) and its sound files of the types a sheet may name
// (.wav, .wave, .flac, .aif, .aiff, .mp3), in any letter case. Names within
// the folder, each list in natural name order. Hidden entries (a name
// beginning with '.', such as the "._" files a Mac leaves) and folders are
// left out; nothing is opened.
struct FolderContents {
    std::vector<std::string> sheets;
    std::vector<std::string> soundFiles;
};

// The folder's contents; `why` is set (and the lists are empty) when it
// cannot be read.
FolderContents readFolder(const std::string& folder, std::string& why);

// A folder as a disc: the one CUE sheet it holds (CueDisc::open), else its
// sound files, one track each in natural name order (CueDisc::openSoundFiles,
// named by the folder's path). Null with `error` set to one line
// "FOLDER: what is wrong" when it cannot be read, holds several sheets (it
// names them) or neither a sheet nor a sound file, or one of its files
// breaks the disc's rules (it names the file).
std::unique_ptr<CueDisc> openFolderDisc(const std::string& folder, std::string& error,
                                        const SoundFileOpener& openSoundFile = openSoundFileThroughModule);

// One sound file as a disc of one track (CueDisc::openSoundFiles, named by
// its path).
std::unique_ptr<CueDisc> openSoundFileDisc(const std::string& path, std::string& error,
                                           const SoundFileOpener& openSoundFile = openSoundFileThroughModule);

// Whether `name` ends in one of the sound file endings above.
bool isSoundFileName(std::string_view name);
// Whether `name` ends in ".cue", in any letter case.
bool isSheetName(std::string_view name);

// Natural name order: runs of digits compare by their value ("2" before
// "10"), letters without regard to case; names that differ only in that
// way keep a fixed order by their bytes.
bool naturalLess(std::string_view a, std::string_view b);

} // namespace spindl
