#pragma once

#include "platform/CdTime.h"
#include "platform/DiscToc.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// The sample `index` (left and right counted apart) of 16-bit little-endian
// stereo, and its writing.
inline std::int16_t sampleAt(std::span<const std::byte> bytes, std::size_t index)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[index * 2]) |
                                     static_cast<std::uint16_t>(static_cast<std::uint16_t>(bytes[index * 2 + 1]) << 8));
}
inline void putSample(std::span<std::byte> bytes, std::size_t index, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    bytes[index * 2] = static_cast<std::byte>(bits & 0xFF);
    bytes[index * 2 + 1] = static_cast<std::byte>(bits >> 8);
}
} // namespace cd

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
