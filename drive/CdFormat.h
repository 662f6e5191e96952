#pragma once

#include "platform/CdTime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace spindl {

// The audio CD's format: 75 sectors (frames) a second (platform/CdTime.h),
// each 2352 bytes of 16-bit little-endian stereo at 44.1 kHz, that is 588
// stereo samples.
namespace cd {
inline constexpr int bytesPerSector = 2352;
inline constexpr int samplesPerSector = 588; // stereo sample frames
inline constexpr int sampleRate = 44100;
inline constexpr int maxTracks = 99;
// A drive's addresses count from the lead-in: the program area's sector 0
// is address 00:02:00, after a session's first two-second pregap.
inline constexpr int leadInFrames = 2 * framesPerSecond;
} // namespace cd

// One track of a table of contents. Sectors count from the start of the
// program area: track 1's INDEX 01 is sector 0. A track runs from its
// INDEX 01 to the next track's INDEX 01 (the pregap belongs to the track
// before, as on a real disc); the last one runs to the lead-out.
struct TocTrack {
    std::int64_t start = 0;  // first sector
    std::int64_t length = 0; // sectors, at least 1
    bool audio = true;       // false: a data track, heard as silence
    bool preEmphasis = false; // recorded with the 50/15 µs pre-emphasis: played through de-emphasis
    friend bool operator==(const TocTrack&, const TocTrack&) = default;
};

// A disc's table of contents: 1 to 99 tracks, in order, without gaps.
struct DiscToc {
    std::vector<TocTrack> tracks;
    // Where the disc's own addresses differ from the sectors above, which its
    // identity (a disc ID) counts in: track 1's INDEX 01 lies
    // `firstAddress` sectors into the program area (after a longer first
    // pregap that is not in the table); and the tracks from index
    // `laterSession` on (an Enhanced CD's data track) lie in a later
    // session, the gap before it left out of the table, so the first of them
    // starts at the earlier session's lead-out. 0: one session.
    std::int64_t firstAddress = 0;
    std::size_t laterSession = 0;

    // The sector after the last track.
    std::int64_t leadOut() const { return tracks.empty() ? 0 : tracks.back().start + tracks.back().length; }
    // The index of the track that holds `sector`: the last one that starts
    // at or before it, so the last track from the lead-out on and the first
    // before sector 0. A table without tracks gives 0, its size.
    std::size_t trackAt(std::int64_t sector) const;
    friend bool operator==(const DiscToc&, const DiscToc&) = default;
};

// What a tray holds: a disc's table of contents, or no disc.
using TraySlot = std::optional<DiscToc>;

// The table of contents as a drive reads it: more than 99 tracks are cut to
// 99; nothing when it breaks the contract above (no tracks, a first track
// not at 0, an empty track, a gap) or runs past what any arithmetic on
// frames, samples or milliseconds can hold.
std::optional<DiscToc> readableToc(const DiscToc& toc);

// Audio tracks of the given lengths "m:ss" or "mm:ss" (for example {"4:12",
// "3:05"}), one after the other from sector 0; nothing when a length does not
// read that way or is 0:00, or there are none or more than 99.
std::optional<DiscToc> tocOfLengths(const std::vector<std::string_view>& lengths);

} // namespace spindl
