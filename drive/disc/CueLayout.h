#pragma once

#include "drive/disc/CueSheet.h"
#include "drive/disc/DiscSource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spindl {

// A stretch of disc sectors whose sound is a stretch of one file's audio.
struct CueExtent {
    std::int64_t discStart = 0; // first disc sector
    std::int64_t sectors = 0;   // at least 1
    int file = 0;               // into CueSheet::files
    // Where the stretch starts in the file, counted in bytes of 16-bit
    // stereo: a byte offset for BINARY and MOTOROLA, 4 * the frame for a sound file.
    std::int64_t fileByte = 0;
};

// Where every sector of the disc comes from.
struct CueLayout {
    DiscToc toc;
    // In disc order, not overlapping. Every sector outside them is silence:
    // generated PREGAP and POSTGAP, and the sectors of data tracks.
    std::vector<CueExtent> audio;
};

// Lays out the disc of a parsed sheet, given each file's length in bytes of
// 16-bit stereo (`fileBytes[i]` for sheet.files[i]: the size of a BINARY or
// MOTOROLA file, 4 * the frames of a sound file).
//
// The files follow one another in sheet order, each one's sectors sized by
// the track that owns them (from a track's INDEX 00 or 01 in a file to the
// next track's; a file's lead goes with the track of its first INDEX).
// Track 1 starts at its INDEX 01 = disc sector 0; what lies before it is
// not on the disc. Every later sector is: a track runs from its INDEX 01 to
// the next track's INDEX 01, so the next track's INDEX 00 stretch belongs
// to it. Between two tracks, at the next track's first index (00, else 01),
// come the earlier track's POSTGAP and then the next track's PREGAP as
// generated silence (track 1's PREGAP is not on the disc); the last track's
// POSTGAP follows the last file. A sheet's lead-out (REM LEAD-OUT) ends its
// track there; the files' sectors after it up to the next track's INDEX 01,
// and the gaps between, are not on the disc (the gap between two sessions). A file whose size is not a whole number of
// sectors counts its short last sector as a whole one (the reader pads it
// with silence).
//
// On a fault returns nullopt with `error` set to "PATH:LINE: what is
// wrong": a file too short for its indexes (LINE the FILE entry's), a track
// without sectors or one that ends past the last address of the CD time
// format, 99:59:74 (LINE the TRACK entry's).
std::optional<CueLayout> layOutCueSheet(std::string_view path, const CueSheet& sheet,
                                        std::span<const std::int64_t> fileBytes, std::string& error);

} // namespace spindl
