#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spindl {

namespace cd {
inline constexpr int maxTracks = 99;
} // namespace cd

// One track of a table of contents. Sectors count from the start of the
// program area: track 1's INDEX 01 is sector 0. A track runs from its
// INDEX 01 to the next track's INDEX 01 (the pregap belongs to the track
// before, as on a real disc); the last one runs to the lead-out.
struct TocTrack {
    std::int64_t start = 0;   // first sector
    std::int64_t length = 0;  // sectors, at least 1
    bool audio = true;        // false: a data track, heard as silence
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

} // namespace spindl
