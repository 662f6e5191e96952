#pragma once

#include <optional>
#include <string>

namespace spindl::app {

// Whether `path` ends in .bin, .wav or .flac (any case): a disc image's
// sound, which a CUE sheet describes.
bool isImageData(const std::string& path);

// The sheet beside `dataFile` that names it in a FILE entry: the one .cue
// file of its folder whose entries lead to that file. nullopt with `error`
// set to one line when none does, or several do (they are named then).
std::optional<std::string> sheetNaming(const std::string& dataFile, std::string& error);

} // namespace spindl::app
