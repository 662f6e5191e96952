#pragma once

#include <cstdint>

namespace spindl {

// MCI result codes the cdaudio device gives. 0 is success.
namespace mci_error {
inline constexpr std::uint32_t unrecognizedKeyword = 259;
inline constexpr std::uint32_t unrecognizedCommand = 261;
inline constexpr std::uint32_t hardware = 262;          // the drive refused (a door that did not move)
inline constexpr std::uint32_t invalidDeviceName = 263; // another device, or not opened
inline constexpr std::uint32_t badInteger = 270;
inline constexpr std::uint32_t missingParameter = 273;
inline constexpr std::uint32_t unsupportedFunction = 274;
inline constexpr std::uint32_t paramOverflow = 275; // the reply does not fit the reply area
inline constexpr std::uint32_t deviceNotReady = 276;
inline constexpr std::uint32_t deviceAlreadyOpen = 288;
inline constexpr std::uint32_t outOfRange = 282;
inline constexpr std::uint32_t extraCharacters = 305;
inline constexpr std::uint32_t noMedia = 284; // door open or tray empty
} // namespace mci_error

} // namespace spindl
