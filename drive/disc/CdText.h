#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace spindl {

// The titles a CD carries in its CD-Text, all in UTF-8; empty where the
// disc has none.
struct CdTextTrack {
    std::string title;
    std::string performer;
    std::string songwriter;
    std::string isrc; // the track's ISRC (12 characters)
    friend bool operator==(const CdTextTrack&, const CdTextTrack&) = default;
};

struct CdText {
    std::string title;
    std::string performer;
    std::string songwriter;
    std::string catalogue; // the disc's UPC/EAN (13 digits)
    // tracks[i] is track number i + 1 as the disc numbers its tracks; as long
    // as the highest track number that has something.
    std::vector<CdTextTrack> tracks;

    bool empty() const { return *this == CdText{}; }
    friend bool operator==(const CdText&, const CdText&) = default;
};

// Decodes the CD-Text packs of a disc: what READ TOC/PMA/ATIP format 5 gives
// after its 4-byte header, 18 bytes a pack (a trailing part pack is
// ignored). A pack whose CRC does not match is dropped, and with it the
// strings it carried a part of. Of the disc's blocks (one per language) the
// first in a single-byte character set (ISO 8859-1 or ASCII) is read; the
// double-byte blocks are skipped.
CdText decodeCdText(std::span<const std::uint8_t> packs);

// The CRC a CD-Text pack carries over its first 16 bytes (CRC-16 CCITT,
// inverted): the packs' bytes 16 and 17, high byte first.
std::uint16_t cdTextCrc(std::span<const std::uint8_t> first16);

} // namespace spindl
