#pragma once

#include "drive/CdFormat.h"
#include "drive/disc/CdromSystem.h"
#include "platform/DiscInfo.h"

#include <cstdint>
#include <optional>

namespace spindl {

// A disc in a CD drive as its table of contents and CD-Text give it.
struct CdromDisc {
    // Sector 0 is the first track's start; data tracks are marked. On a
    // multi-session disc (CD-Extra) the data track takes the gap between the
    // sessions, so the tracks stay without gaps and no read asks for it.
    DiscToc toc;
    std::int64_t firstLba = 0; // the LBA of sector 0
    // The CD-Text and the catalogue number (from CDROM_GET_MCN, else the
    // CD-Text), tracks in the order of toc: tracks[0] is the table's first
    // track, whatever number the disc gives it.
    DiscInfo titles;
    friend bool operator==(const CdromDisc&, const CdromDisc&) = default;
};

// Reads the loaded disc of the drive open at `descriptor`; nothing for a
// blank disc or a table of contents that makes no sense.
std::optional<CdromDisc> readCdromDisc(CdromSystem& system, int descriptor);

} // namespace spindl
