#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spindl::cd {

// The CD's time: 75 frames (sectors) a second. Drives and their replies
// write a time as minutes, seconds and frames, "mm:ss:ff".
inline constexpr int framesPerSecond = 75;

// A drive's addresses count from the lead-in: the program area's sector 0
// is address 00:02:00, after a session's first two-second pregap.
inline constexpr int leadInFrames = 2 * framesPerSecond;
inline constexpr std::int64_t framesPerMinute = 60 * std::int64_t{framesPerSecond};

// A time in frames (at least 0) as minutes, seconds below 60 and frames
// below 75, and back.
struct Msf {
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    std::int64_t frames = 0;
};

constexpr Msf msfOf(std::int64_t frames)
{
    return {frames / framesPerMinute, frames / framesPerSecond % 60, frames % framesPerSecond};
}

constexpr std::int64_t framesOf(std::int64_t minutes, std::int64_t seconds, std::int64_t frames)
{
    return minutes * framesPerMinute + seconds * framesPerSecond + frames;
}

// The last time the format can write, 99:59:74, as frames.
inline constexpr std::int64_t lastAddressableFrame = framesOf(99, 59, 74);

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
    return framesOf(fields[0], fields[1], fields[2]);
}

// A time in frames in milliseconds, cut down to the whole millisecond.
constexpr std::int64_t millisecondsOf(std::int64_t frames)
{
    return frames * 1000 / framesPerSecond;
}

// The first whole millisecond of frame `frame`: framesIn() of it is `frame`.
constexpr std::int64_t millisecondsToReach(std::int64_t frame)
{
    return (frame * 1000 + framesPerSecond - 1) / framesPerSecond;
}

// The frame a time in milliseconds falls in.
constexpr std::int64_t framesIn(std::int64_t milliseconds)
{
    return milliseconds * framesPerSecond / 1000;
}

// A time in frames in microseconds (the desktop's media controls count in
// them), cut down; and a time in microseconds as the nearest frame.
constexpr std::int64_t microsecondsOf(std::int64_t frames)
{
    return frames * 1'000'000 / framesPerSecond;
}
constexpr std::int64_t nearestFrame(std::int64_t microseconds)
{
    return (microseconds * framesPerSecond + 500'000) / 1'000'000;
}

namespace detail {
inline std::string twoDigits(std::int64_t value)
{
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}
} // namespace detail

// Frames (at least 0) as "mm:ss:ff", with more digits of minutes when needed.
inline std::string msfText(std::int64_t frames)
{
    const Msf msf = msfOf(frames);
    return detail::twoDigits(msf.minutes) + ":" + detail::twoDigits(msf.seconds) + ":" + detail::twoDigits(msf.frames);
}

// Frames (at least 0) as "m:ss" in whole seconds ("0:06", "12:40"), or with
// `minuteDigits` 2 as "mm:ss" ("00:06").
inline std::string minutesSecondsText(std::int64_t frames, int minuteDigits = 1)
{
    const Msf msf = msfOf(frames);
    return (minuteDigits >= 2 ? detail::twoDigits(msf.minutes) : std::to_string(msf.minutes)) + ":" +
           detail::twoDigits(msf.seconds);
}

// A place `frames` (at least 0) into track `track` as "tt:mm:ss:ff", the
// drive's position in its tmsf time format.
inline std::string tmsfText(int track, std::int64_t frames)
{
    return detail::twoDigits(track) + ":" + msfText(frames);
}

} // namespace spindl::cd
