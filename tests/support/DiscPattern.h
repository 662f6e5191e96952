#pragma once

// The samples of the test discs: every stereo sample carries its own
// position on the disc, so a capture tells exactly what was heard. The
// sample at disc sample index s (sector * 588 + sample within the sector,
// counted from the start of the program area) is
//   left  = the low 16 bits of s,
//   right = the high 16 bits of s,
// both as 16-bit two's complement. A capture decodes back to s; a muted
// channel reads 0.

#include "drive/disc/DiscSource.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace spindl::test {

inline std::int16_t patternLeft(std::int64_t sample)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(sample & 0xFFFF));
}

inline std::int16_t patternRight(std::int64_t sample)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((sample >> 16) & 0xFFFF));
}

// The disc sample index a captured stereo sample stands for.
inline std::int64_t patternSample(std::int16_t left, std::int16_t right)
{
    return static_cast<std::int64_t>(static_cast<std::uint16_t>(left)) |
           (static_cast<std::int64_t>(static_cast<std::uint16_t>(right)) << 16);
}

// Writes `count` sectors of the pattern from sector `first` into `out`
// (count * 2352 bytes, 16-bit little-endian stereo).
inline void fillPattern(std::int64_t first, int count, std::span<std::byte> out)
{
    std::size_t sample = 0; // left and right counted apart
    const std::int64_t begin = first * cd::samplesPerSector;
    const std::int64_t end = (first + count) * cd::samplesPerSector;
    for (std::int64_t s = begin; s < end && 2 * sample + 4 <= out.size(); ++s) {
        cd::putSample(out, sample++, patternLeft(s));
        cd::putSample(out, sample++, patternRight(s));
    }
}

} // namespace spindl::test
