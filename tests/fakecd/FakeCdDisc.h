#pragma once

// A compact disc as the fake CD drive holds it: its tracks and sessions,
// CD-Text and catalogue number, and the sectors that read badly. Audio
// sectors hold the test disc pattern (tests/support/DiscPattern.h) by their
// LBA, so whatever a reader gets tells exactly which sector it came from.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace spindl::fakecd {

struct Track {
    std::int64_t start = 0; // LBA of INDEX 01
    bool data = false;
    bool preEmphasis = false;
    int session = 1;
};

// A sector the drive returns with a good status but some of its bytes
// wrong: what most drives do with a marginal sector. With C2 error pointers
// asked for, exactly these bytes are flagged.
struct Marginal {
    std::vector<int> bytes; // indices into the sector's 2352 bytes
};

struct Disc {
    int firstTrack = 1;
    std::vector<Track> tracks;
    // The lead-out of each session, in order; the last one is the disc's.
    std::vector<std::int64_t> leadOuts;
    std::vector<std::uint8_t> cdText; // CD-Text packs, 18 bytes each; empty: none
    std::string catalogue;            // 13 digits; empty: none
    // Sectors the drive cannot read: the reads left that fail (-1: all).
    std::map<std::int64_t, int> unreadable;
    std::map<std::int64_t, Marginal> marginal;

    std::int64_t leadOut() const { return leadOuts.empty() ? 0 : leadOuts.back(); }
    int lastTrack() const { return firstTrack + static_cast<int>(tracks.size()) - 1; }
    int sessions() const { return tracks.empty() ? 0 : tracks.back().session; }
    // The track holding `lba`, or null outside every session's program area.
    const Track* trackAt(std::int64_t lba) const;

    // Audio tracks of these lengths (sectors) from LBA 0, in one session.
    static Disc audio(const std::vector<std::int64_t>& lengths);
    // An Enhanced CD: the audio tracks in the first session and a data
    // track of `dataLength` in a second one, after the 11400 sectors a
    // session change takes (lead-out 6750, lead-in 4500, pregap 150).
    static Disc enhanced(const std::vector<std::int64_t>& lengths, std::int64_t dataLength);
    // A mixed-mode disc: a data track first, then the audio tracks, one session.
    static Disc mixedMode(std::int64_t dataLength, const std::vector<std::int64_t>& lengths);
};

// What the bytes of a sector wrong on a marginal sector are changed to: far
// from the pattern, as a scratch gives (up to 26 000 off).
std::uint8_t damaged(std::uint8_t byte, int index);

} // namespace spindl::fakecd
