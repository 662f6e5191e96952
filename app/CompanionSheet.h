#pragma once

#include <optional>
#include <string>
#include <vector>

namespace spindl::app {

// Whether `path` ends in .bin or in a sound file's ending (any case): a disc
// image's data, which a CUE sheet may describe.
bool isImageData(const std::string& path);

// The .cue files beside `dataFile` whose FILE entries lead to it, in name
// order. Each is read once, without blocking (readCueSheet).
std::vector<std::string> sheetsNaming(const std::string& dataFile);

// What plays when `dataFile` is given alone: the one sheet beside it that
// names it, else a sound file itself (a disc of one track). nullopt with
// `error` set to one line when the file is not there, when several sheets
// name it (they are named then), or when no sheet names a .bin.
std::optional<std::string> discOfFile(const std::string& dataFile, std::string& error);

} // namespace spindl::app
