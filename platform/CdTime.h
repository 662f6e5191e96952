#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spindl::cd {

// The CD's time: 75 frames (sectors) a second. Drives and their replies
// write a time as minutes, seconds and frames, "mm:ss:ff".
inline constexpr int framesPerSecond = 75;

// The last time the format can write, 99:59:74, as frames.
inline constexpr std::int64_t lastAddressableFrame = (99 * 60 + 59) * std::int64_t{framesPerSecond} + 74;

// Reads "m:ss:ff" with 1 to `minuteDigits` digits of minutes and 1 or 2 of
// seconds and frames, seconds below 60 and frames below 75; nothing else
// (no blanks, no sign). Frames from the start, or nothing.
constexpr std::optional<std::int64_t> readMsf(std::string_view text, int minuteDigits = 2)
{
    std::int64_t fields[3] = {};
    int field = 0;
    int digits = 0;
    for (const char c : text) {
        if (c == ':') {
            if (digits == 0 || ++field == 3) return std::nullopt;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < (field == 0 ? minuteDigits : 2)) {
            fields[field] = fields[field] * 10 + (c - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (field != 2 || digits == 0 || fields[1] >= 60 || fields[2] >= framesPerSecond) return std::nullopt;
    return (fields[0] * 60 + fields[1]) * framesPerSecond + fields[2];
}

// Frames (at least 0) as "mm:ss:ff", with more digits of minutes when needed.
inline std::string msfText(std::int64_t frames)
{
    const auto two = [](std::int64_t value) {
        return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
    };
    const std::int64_t seconds = frames / framesPerSecond;
    const std::int64_t minutes = seconds / 60;
    return (minutes < 100 ? two(minutes) : std::to_string(minutes)) + ":" + two(seconds % 60) + ":" +
           two(frames % framesPerSecond);
}

} // namespace spindl::cd
