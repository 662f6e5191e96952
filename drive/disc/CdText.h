#pragma once

#include "platform/DiscInfo.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace spindl {

// Decodes the CD-Text packs of a disc: what READ TOC/PMA/ATIP format 5 gives
// after its 4-byte header, 18 bytes a pack (a trailing part pack is
// ignored). A pack whose CRC does not match is dropped, and with it the
// strings it carried a part of. Of the disc's blocks (one per language) the
// first in a single-byte character set (ISO 8859-1 or ASCII) is read; the
// double-byte blocks are skipped.
// The titles come as the disc numbers its tracks: tracks[i] is track number
// i + 1, as long as the highest track number that has something.
DiscInfo decodeCdText(std::span<const std::uint8_t> packs);

// The CRC a CD-Text pack carries over its first 16 bytes (CRC-16 CCITT,
// inverted): the packs' bytes 16 and 17, high byte first.
std::uint16_t cdTextCrc(std::span<const std::uint8_t> first16);

} // namespace spindl
