#pragma once

// What the handlers send and show, as the tests expect it.

#include <string>
#include <vector>

namespace spindl::test {

using Commands = std::vector<std::string>;

Commands operator+(Commands first, const Commands& second);

// Play: the time format, play, the disc's length and track count.
Commands playAction();
// The stop action with the drive on `track`.
Commands stopAction(int track);
// One tick of the status refresh with the drive on `track`.
Commands refreshTick(int track);
// Going to `track` by its cell, the drive not playing.
Commands goToTrack(int track);
// A play mode's play of `track`: to the start of the next track, the disc's
// last one to the end of the disc.
std::string modePlay(int track, int trackCount);
// The cue line showing `tracks`.
std::string cueLine(const std::vector<int>& tracks);

} // namespace spindl::test
