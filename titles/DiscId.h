#pragma once

#include "platform/DiscToc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spindl::titles {

// A disc's table of contents as the disc ID services count it: sector
// addresses that include the 150-sector lead-in, of the first session only
// (an Enhanced CD's data session is left out).
struct DiscAddresses {
    int first = 1;
    int last = 0;
    std::int64_t leadOut = 0;          // just past the last audio sector
    std::vector<std::int64_t> offsets; // each track's INDEX 01, tracks first to last

    // Each track's length in sectors, the last one's up to the lead-out.
    std::vector<std::int64_t> lengths() const;
};

// What names a disc: its addresses and the two IDs computed from them.
struct DiscIdentity {
    DiscAddresses addresses;
    std::string musicBrainz; // 28 characters of URL-safe base64
    std::string cddb;        // 8 lower-case hex digits
};

// The addresses of a table of contents as the drive reads it (readableToc).
// On an Enhanced CD only the tracks before `laterSession` count, and the
// lead-out is the later session's first offset less 11 400 (the first
// session's lead-out, the next one's lead-in and its pregap). Nothing for
// an empty table.
std::optional<DiscAddresses> discAddresses(const DiscToc& toc);

// The MusicBrainz disc ID: SHA-1 over the first and last track as "%02X"
// and the lead-out and 99 offsets as "%08X" (0 for a missing track), in
// base64 with '+', '/' and '=' written '.', '_' and '-'.
std::string musicBrainzDiscId(const DiscAddresses& disc);

// The CDDB (freedb) disc ID: the digit sums of each offset's seconds, mod
// 255, the playing time in seconds and the track count, as "%08x".
std::string cddbDiscId(const DiscAddresses& disc);

// The table as MusicBrainz writes it: first, last, lead-out and the offsets,
// separated by `separator` (a space, or '+' in a URL).
std::string tocText(const DiscAddresses& disc, char separator = ' ');

// Both IDs of a table of contents; nothing for an empty table.
std::optional<DiscIdentity> identify(const DiscToc& toc);

} // namespace spindl::titles
