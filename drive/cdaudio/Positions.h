#pragma once

// Positions in every time format: reading them from command arguments
// against a disc's table of contents, and writing them into replies.

#include "drive/cdaudio/CommandParser.h"
#include "drive/disc/DiscSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace spindl::cdaudio {

enum class TimeFormat { tmsf, msf, milliseconds };

// As "status cdaudio time format" answers.
std::string_view formatName(TimeFormat format);

// A reply being written: a short text held in place. Text past its
// capacity is cut off (no reply comes near it).
class ReplyText {
public:
    static constexpr std::size_t capacity = 48;

    void append(std::string_view text);
    void appendNumber(std::int64_t value);    // plain decimal; negative reads as 0
    void appendTwoDigits(std::int64_t value); // at least two digits
    std::string_view view() const { return {chars_.data(), size_}; }

private:
    std::array<char, capacity> chars_{};
    std::size_t size_ = 0;
};

// Reads a position or track argument in `format`: a track is one number,
// a tmsf position up to four fields, msf three, milliseconds one.
std::uint32_t readArgument(const Matched& matched, TimeFormat format, PositionText& out);

// The frame `p` names on the disc, or nothing when it lies outside the
// disc. An end point may also name the end of the disc (the lead-out).
std::optional<std::int64_t> resolve(const PositionText& p, TimeFormat format, const DiscToc& toc, bool endPoint);

// "tt:mm:ss:ff" (tmsf), "mm:ss:ff" (msf) or milliseconds.
void writePosition(ReplyText& reply, TimeFormat format, const DiscToc& toc, std::int64_t frame);
// A track's length: "mm:ss:ff" or milliseconds.
void writeLength(ReplyText& reply, TimeFormat format, std::int64_t frames);
// The whole disc: "00:mm:ss" (playing time in whole seconds) or milliseconds.
void writeDiscLength(ReplyText& reply, TimeFormat format, std::int64_t frames);

} // namespace spindl::cdaudio
