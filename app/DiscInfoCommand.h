#pragma once

#include <optional>
#include <string>

namespace spindl::app {

// `spindl --disc-info [SOURCE]`: opens the source as the player would (a
// refusal is its one line and status 2), reads the disc in it as the drive
// reads it and prints, one "key: value" a line, its MusicBrainz and CDDB
// disc IDs, its TOC as MusicBrainz writes it, then the titles the player
// would show ("album", "artist", "track N") and where they came from
// ("source"), looked up first where the player would look them up, for at
// most a minute. Status 0; 1 when the source holds no disc.
int printDiscInfo(int argc, char** argv, const std::string& source);

} // namespace spindl::app
