#include "drive/cdaudio/Positions.h"

#include <algorithm>

namespace spindl::cdaudio {

namespace {

void writeMinutesSecondsFrames(ReplyText& reply, std::int64_t frames)
{
    const cd::Msf msf = cd::msfOf(frames);
    reply.appendTwoDigits(msf.minutes);
    reply.append(":");
    reply.appendTwoDigits(msf.seconds);
    reply.append(":");
    reply.appendTwoDigits(msf.frames);
}

// Rounded up, so that reading the number back gives the same frame.
void writeMilliseconds(ReplyText& reply, std::int64_t frames)
{
    reply.appendNumber(cd::millisecondsToReach(frames));
}

} // namespace

std::string_view formatName(TimeFormat format)
{
    switch (format) {
    case TimeFormat::tmsf: return "tmsf";
    case TimeFormat::msf: return "msf";
    case TimeFormat::milliseconds: break;
    }
    return "milliseconds";
}

void ReplyText::append(std::string_view text)
{
    // size_ never exceeds capacity, so the subtraction cannot wrap; a full reply takes nothing
    // more.
    const std::size_t n = std::min(text.size(), capacity - size_);
    std::copy_n(text.begin(), n, chars_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += n;
}

void ReplyText::appendNumber(std::int64_t value)
{
    // Twenty places hold any unsigned 64-bit value. The digits come out lowest first, hence the
    // reversal below.
    std::array<char, 20> digits;
    std::size_t count = 0;
    auto rest = static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0));
    // The body runs at least once, so that 0 is written as "0".
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    std::reverse(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(count));
    append({digits.data(), count});
}

void ReplyText::appendTwoDigits(std::int64_t value)
{
    // A negative value is padded as well and comes out as "00".
    if (value < 10) append("0");
    appendNumber(value);
}

std::uint32_t readArgument(const Matched& m, TimeFormat format, PositionText& out)
{
    // A track number is read alike in every time format.
    if (m.item->arg == ArgKind::track) {
        out.count = 1;
        return readNumber(m.argument, 9, out.field[0]);
    }
    switch (format) {
    // Fewer fields are accepted too: "3" is the start of track 3, as resolve counts missing fields
    // as 0.
    case TimeFormat::tmsf: return readPosition(m.argument, 4, 3, out);
    case TimeFormat::msf: return readPosition(m.argument, 3, 3, out);
    case TimeFormat::milliseconds: break;
    }
    return readPosition(m.argument, 1, 9, out);
}

std::optional<std::int64_t> resolve(const PositionText& p, TimeFormat format, const DiscToc& toc, bool endPoint)
{
    auto field = [&](int i) -> std::int64_t { return i < p.count ? p.field[static_cast<std::size_t>(i)] : 0L; };
    const std::int64_t total = toc.leadOut();
    const auto tracks = static_cast<std::int64_t>(toc.tracks.size());
    std::int64_t frame = 0;
    switch (format) {
    case TimeFormat::tmsf: {
        const std::int64_t track = field(0);
        if (field(2) >= 60 || field(3) >= cd::framesPerSecond) return std::nullopt;
        const std::int64_t offset = cd::framesOf(field(1), field(2), field(3));
        if (track >= 1 && track <= tracks) {
            const TocTrack& t = toc.tracks[static_cast<std::size_t>(track - 1)];
            if (offset > t.length) return std::nullopt;
            // A track's very end is the frame where the next one starts;
            // the last track's end is the disc's end.
            frame = t.start + offset;
            break;
        }
        // The start of the track after the last one is the end of the disc.
        if (endPoint && track == tracks + 1 && offset == 0) return total;
        return std::nullopt;
    }
    case TimeFormat::msf:
        if (field(1) >= 60 || field(2) >= cd::framesPerSecond) return std::nullopt;
        frame = cd::framesOf(field(0), field(1), field(2));
        break;
    case TimeFormat::milliseconds: frame = cd::framesIn(field(0)); break;
    }
    if (frame < total || (endPoint && frame == total)) return frame;
    return std::nullopt;
}

void writePosition(ReplyText& reply, TimeFormat format, const DiscToc& toc, std::int64_t frame)
{
    switch (format) {
    case TimeFormat::tmsf: {
        if (toc.tracks.empty()) break;
        const auto track = toc.trackAt(frame);
        reply.appendTwoDigits(static_cast<std::int64_t>(track) + 1);
        reply.append(":");
        writeMinutesSecondsFrames(reply, frame - toc.tracks[track].start);
        return;
    }
    case TimeFormat::msf: break;
    case TimeFormat::milliseconds: writeMilliseconds(reply, frame); return;
    }
    writeMinutesSecondsFrames(reply, frame);
}

// A length has no track field, so tmsf shares the msf layout.
void writeLength(ReplyText& reply, TimeFormat format, std::int64_t frames)
{
    if (format == TimeFormat::milliseconds) {
        writeMilliseconds(reply, frames);
    } else {
        writeMinutesSecondsFrames(reply, frames);
    }
}

void writeDiscLength(ReplyText& reply, TimeFormat format, std::int64_t frames)
{
    if (format == TimeFormat::milliseconds) {
        writeMilliseconds(reply, frames);
        return;
    }
    const cd::Msf msf = cd::msfOf(frames);
    reply.append("00:");
    reply.appendTwoDigits(msf.minutes);
    reply.append(":");
    reply.appendTwoDigits(msf.seconds);
}

} // namespace spindl::cdaudio
