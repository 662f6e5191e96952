#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace spindl {

// How a sector came from the drive: as the disc holds it, with some of its
// bytes flagged by the drive's C2 error pointers, or not at all.
enum class SectorRead : std::uint8_t { good, flagged, bad };

// What is heard of a sector once concealed.
enum class SectorSound : std::uint8_t { asRead, interpolated, silent };

// One stereo frame: left, right.
using StereoFrame = std::array<std::int16_t, 2>;

// Conceals, in place, what a drive could not read. `bytes` holds sectors of
// 16-bit little-endian stereo, `reads` says how each came, and `c2` holds
// each sector's C2 error pointers (cdromC2BytesPerSector bytes a sector; only
// a flagged sector's are looked at). The samples of a flagged sector's
// flagged bytes are interpolated across, and so is a lone bad sector: a
// straight line between the good samples each side, channel by channel,
// starting from `before` (the frame before the first sector, when known) at
// the front, and held level where one side has no good sample. Two or more
// bad sectors in a row are silent. Returns what each sector sounds like now.
std::vector<SectorSound> conceal(std::span<std::byte> bytes, std::span<const SectorRead> reads,
                                 std::span<const std::uint8_t> c2, std::optional<StereoFrame> before);

} // namespace spindl
