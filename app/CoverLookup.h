#pragma once

#include <string>

namespace spindl::app {

// The picture of a disc's cover: a file named cover, folder or front with
// .jpg or .png, in any case (the first found in that order of names, .jpg
// before .png), in the folder of the disc's sheet or sound file, or in the
// disc's own folder when `imagePath` is one. Its path, or empty when there
// is none or the folder cannot be read.
std::string findCover(const std::string& imagePath);

} // namespace spindl::app
