/*
 * Passes each command to the inner service first, then reads what a successful one tells: status
 * replies go to learn(), other commands to follow(). Both update one Playback record, which
 * mciSendString compares with a copy taken before to decide whether to call onChange. The time
 * format and whether the last call was a position query carry over from call to call, so the order
 * of calls matters. askPosition() and askTrackLength() go straight to the inner service, past this
 * bookkeeping.
 */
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

// What follows `prefix` in `command`, or nothing when it does not start so.
std::optional<std::string_view> after(std::string_view command, std::string_view prefix)
{
    if (!command.starts_with(prefix)) return std::nullopt;
    return command.substr(prefix.size());
}

// The reply written into `area`: up to its NUL, or the whole area.
std::string_view replyIn(const char* area, std::size_t size)
{
    // The search ends at `size`, so a reply that fills the area without a NUL is not read past its
    // end.
    return std::string_view(area, static_cast<std::size_t>(std::find(area, area + size, '\0') - area));
}

} // namespace

std::uint32_t PlaybackWatcher::mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                             std::uint16_t callback)
{
    const std::uint32_t result = inner_.mciSendString(command, reply, replyLength, callback);
    const bool afterPosition = afterPosition_;
    // Set before the early returns, so a failed call counts too and the flag describes exactly the
    // call before. The old value is kept for learn(), as this line has already overwritten the
    // member.
    afterPosition_ = command != nullptr && std::string_view(command) == "status cdaudio position";
    if (result != 0 || command == nullptr) return result;
    const Playback before = playback_;
    const std::string_view text(command);
    if (text.starts_with("status ")) {
        if (reply == nullptr || replyLength == 0) return result;
        learn(text, replyIn(reply, replyLength), afterPosition);
    } else {
        follow(text);
    }
    // Comes last, when the record is settled. position_ is no part of Playback, so a new position
    // alone never gets here as a change.
    if (playback_ != before && onChange) onChange(playback_);
    return result;
}

void PlaybackWatcher::learn(std::string_view command, std::string_view reply, bool afterPosition)
{
    if (command == "status cdaudio mode") {
        // With the door open or moving nothing plays, whoever asks, and the
        // disc may be another when it closes; a handler's other mode queries
        // are passed over.
        if (contains(reply, "open") || contains(reply, "not ready")) {
            playback_ = Playback{};
            return;
        }
        if (!afterPosition) return;
        playback_.mode = contains(reply, "playing")  ? Mode::playing
                         : contains(reply, "paused") ? Mode::paused
                                                     : Mode::stopped;
    } else if (command == "status cdaudio current track") {
        moveTo(std::max(readNumber(reply), 0));
    } else if (const auto track = after(command, "status cdaudio length track ")) {
        const int number = readNumber(*track);
        // With track 5 current, "length track 5" answered by "03:20:00" stores 200,000,000; the
        // length of track 6 would be passed over. The test for a positive number keeps 0, which
        // stands for no track, from matching.
        if (number > 0 && number == playback_.track)
            playback_.trackLengthMicroseconds = minutesSecondsFrames(reply).value_or(0);
    } else if (command == "status cdaudio number of tracks") {
        const int count = std::max(readNumber(reply), 0);
        // A first count (before it 0) keeps a length already read, since it does not speak of
        // another disc. A change from 12 to 10 drops it.
        if (playback_.trackCount != 0 && count != playback_.trackCount) playback_.trackLengthMicroseconds = 0;
        playback_.trackCount = count;
    } else if (command == "status cdaudio position") {
        position_ = readPosition(reply).value_or(Position{}).microseconds;
    }
}

void PlaybackWatcher::follow(std::string_view command)
{
    if (const auto format = after(command, "set cdaudio time format ")) {
        tmsf_ = *format == "tmsf";
    } else if (command == "open cdaudio") {
        tmsf_ = false; // the device opens in its default format
    } else if (command.starts_with("set cdaudio door ")) {
        playback_ = Playback{}; // stopped, and another disc may come
    } else if (command == "stop cdaudio") {
        playback_.mode = Mode::stopped;
    } else if (command == "pause cdaudio") {
        // A pause after a stop leaves the mode stopped.
        if (playback_.mode == Mode::playing) playback_.mode = Mode::paused;
    } else if (const auto target = after(command, "seek cdaudio to ")) {
        playback_.mode = Mode::stopped;
        // "start" means track 1 in any time format. Other targets begin with a track number only
        // in tmsf; elsewhere the number is not a track, so the current one stays.
        if (*target == "start")
            moveTo(1);
        else if (tmsf_)
            moveTo(readNumber(*target));
    } else if (const auto play = after(command, "play cdaudio")) {
        playback_.mode = Mode::playing;
        // "play cdaudio from 4:00:00:00" moves to track 4 in tmsf. A plain "play cdaudio" names no
        // place and keeps the track.
        if (const auto from = after(*play, " from "); from && tmsf_) moveTo(readNumber(*from));
    }
}

void PlaybackWatcher::moveTo(int track)
{
    // Returning early for the same track keeps its length, which would otherwise have to be asked
    // again.
    if (track == playback_.track) return;
    playback_.track = track;
    playback_.trackLengthMicroseconds = 0;
}

std::optional<PlaybackWatcher::Position> PlaybackWatcher::readPosition(std::string_view reply)
{
    // The track, then the time within it.
    const std::size_t colon = reply.find(':');
    // Splits at the first colon: "4:01:02:37" gives track 4 and "01:02:37" within it.
    if (colon == std::string_view::npos) return std::nullopt;
    const auto within = minutesSecondsFrames(reply.substr(colon + 1));
    if (!within) return std::nullopt;
    return Position{readNumber(reply.substr(0, colon)), *within};
}

std::optional<PlaybackWatcher::Position> PlaybackWatcher::askPosition()
{
    char reply[64] = {};
    if (inner_.mciSendString("status cdaudio position", reply, sizeof reply, 0) != 0) return std::nullopt;
    auto position = readPosition(replyIn(reply, sizeof reply));
    // An unreadable reply leaves the earlier position here, whereas learn() sets it to 0.
    if (position) position_ = position->microseconds;
    return position;
}

void PlaybackWatcher::askTrackLength()
{
    // Sends nothing when no track is known or its length already is, so repeated calls cost the
    // drive one query per track once that has succeeded.
    if (playback_.track <= 0 || playback_.trackLengthMicroseconds > 0) return;
    char reply[64] = {};
    const std::string command = "status cdaudio length track " + decimal(playback_.track);
    if (inner_.mciSendString(command.c_str(), reply, sizeof reply, 0) != 0) return;
    playback_.trackLengthMicroseconds = minutesSecondsFrames(replyIn(reply, sizeof reply)).value_or(0);
}

} // namespace spindl
