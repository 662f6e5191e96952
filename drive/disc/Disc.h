#pragma once

#include "drive/disc/DiscSource.h"

#include <optional>
#include <string_view>
#include <vector>

namespace spindl {

// An audio disc's table of contents: the length of each track in frames
// (75 frames a second). Track 1 starts at frame 0 of the program area.
struct Disc {
    static constexpr int framesPerSecond = 75;

    std::vector<int> trackFrames;

    // A disc from track lengths written "m:ss" or "mm:ss" (for example
    // {"4:12", "3:05"}); nullopt when a length does not read that way or
    // there are no tracks.
    static std::optional<Disc> fromLengths(const std::vector<std::string_view>& lengths);
};

// What the tray holds: a disc, or nothing.
using TraySlot = std::optional<Disc>;

// The table of contents a drive reads from `slot`: none for an empty slot or
// a disc without tracks; more than 99 tracks are cut to 99, and a track is at
// least one frame long. All tracks are audio.
std::optional<DiscToc> readToc(const TraySlot& slot);

// The drive's own set of discs, which closing the door cycles through: a
// 12-track, a 14-track and a 10-track disc.
std::vector<TraySlot> builtInDiscs();

} // namespace spindl
