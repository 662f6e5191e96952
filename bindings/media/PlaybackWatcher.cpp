#include "bindings/media/PlaybackWatcher.h"

#include "device/ReplyReading.h"
#include "platform/CdTime.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace spindl {

namespace {

// "mm:ss:ff" as microseconds; nothing unless it reads as a CD time.
std::optional<std::int64_t> minutesSecondsFrames(std::string_view text)
{
    const auto frames = cd::readMsf(text, 3);
    if (!frames) return std::nullopt;
    return cd::microsecondsOf(*frames);
}

} // namespace

std::uint32_t PlaybackWatcher::mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                             std::uint16_t callback)
{
    const std::uint32_t result = inner_.mciSendString(command, reply, replyLength, callback);
    const bool afterPosition = afterPosition_;
    afterPosition_ = command != nullptr && std::string_view(command) == "status cdaudio position";
    if (result != 0 || command == nullptr || reply == nullptr || replyLength == 0) return result;
    // The reply ends at its NUL, or at the end of the area.
    const char* end = std::find(reply, reply + replyLength, '\0');
    const Playback before = playback_;
    learn(command, std::string_view(reply, static_cast<std::size_t>(end - reply)), afterPosition);
    if (playback_ != before && onChange) onChange(playback_);
    return result;
}

void PlaybackWatcher::learn(std::string_view command, std::string_view reply, bool afterPosition)
{
    constexpr std::string_view lengthOfTrack = "status cdaudio length track ";
    if (command == "status cdaudio mode") {
        // With the door open or moving nothing plays, whoever asks; a
        // handler's other mode queries are passed over.
        if (contains(reply, "open") || contains(reply, "not ready")) {
            playback_.mode = Mode::stopped;
            return;
        }
        if (!afterPosition) return;
        playback_.mode = contains(reply, "playing") ? Mode::playing
                         : contains(reply, "paused") ? Mode::paused
                                                     : Mode::stopped;
    } else if (command == "status cdaudio current track") {
        const int track = std::max(readNumber(reply), 0);
        if (track != playback_.track) {
            playback_.track = track;
            playback_.trackLengthMicroseconds = 0;
        }
    } else if (command.starts_with(lengthOfTrack)) {
        const int track = readNumber(command.substr(lengthOfTrack.size()));
        if (track > 0 && track == playback_.track)
            playback_.trackLengthMicroseconds = minutesSecondsFrames(reply).value_or(0);
    } else if (command == "status cdaudio number of tracks") {
        playback_.trackCount = std::max(readNumber(reply), 0);
    } else if (command == "status cdaudio position") {
        position_ = readPosition(reply).value_or(Position{}).microseconds;
    }
}

std::optional<PlaybackWatcher::Position> PlaybackWatcher::readPosition(std::string_view reply)
{
    // The track, then the time within it.
    const std::size_t colon = reply.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto within = minutesSecondsFrames(reply.substr(colon + 1));
    if (!within) return std::nullopt;
    return Position{readNumber(reply.substr(0, colon)), *within};
}

std::optional<PlaybackWatcher::Position> PlaybackWatcher::askPosition()
{
    char reply[64] = {};
    if (inner_.mciSendString("status cdaudio position", reply, sizeof reply, 0) != 0) return std::nullopt;
    const std::size_t length = std::find(reply, reply + sizeof reply, '\0') - reply;
    auto position = readPosition(std::string_view(reply, length));
    if (position) position_ = position->microseconds;
    return position;
}

} // namespace spindl
