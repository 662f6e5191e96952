#pragma once

#include <string>

namespace spindl::app {

// The picture of a disc's cover beside its sheet: a file in the sheet's
// folder named cover, folder or front with .jpg or .png, in any case (the
// first found in that order of names, .jpg before .png). Its path, or empty
// when there is none or the folder cannot be read.
std::string findCover(const std::string& sheetPath);

} // namespace spindl::app
