#pragma once

#include "platform/MciService.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace spindl {

// What the drive last told the player about its play, for the desktop's
// media controls: passes every call on to another service unchanged and
// reads the replies of the status queries the player itself sends. It sends
// nothing of its own, so the drive sees exactly the player's commands.
//
// Read from successful replies only (a failed query tells nothing):
// - "status cdaudio mode" as the status refresh reads it, that is right after
//   its position query: a reply containing "playing" is playing, one
//   containing "paused" is paused, any other is stopped. The handlers' own
//   mode queries are passed over, so a stop on the way to the next track
//   does not show as stopped for a second; but a reply with "open" or "not
//   ready" is stopped whoever asks (the door open or moving, a disc taken
//   out by hand).
// - "status cdaudio current track": the track number at the reply's start.
//   A new track forgets the length until that track's length is read.
// - "status cdaudio length track N", N the current track: the length
//   "mm:ss:ff" (75 frames a second).
// - "status cdaudio number of tracks": the count at the reply's start.
// - "status cdaudio position": the time within the track of a
//   "tt:mm:ss:ff" position.
// A length or position that does not read as "mm:ss:ff" counts as 0.
class PlaybackWatcher final : public MciService {
public:
    enum class Mode { stopped, playing, paused };

    // What a change is told about. Track 0: none read yet.
    struct Playback {
        Mode mode = Mode::stopped;
        int track = 0;
        // 0 while the length of `track` has not been read.
        std::int64_t trackLengthMicroseconds = 0;
        // 0 while no count has been read.
        int trackCount = 0;
        friend bool operator==(const Playback&, const Playback&) = default;
    };

    explicit PlaybackWatcher(MciService& inner) : inner_(inner) {}

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override;
    // The drive's own hint, passed on.
    Milliseconds modeSteadyFor() override { return inner_.modeSteadyFor(); }

    const Playback& playback() const { return playback_; }
    // The time within the track at the last position reply; it changes with
    // every reply while playing, so it is not told as a change.
    std::int64_t positionMicroseconds() const { return position_; }

    // Asks the drive for its position now, as the desktop's controls read
    // it at any moment (the one query this service sends of its own; it
    // leaves what the player's own queries told unchanged, the position
    // aside): the time within the track and the track. Nothing when the
    // drive cannot tell.
    struct Position {
        int track = 0;
        std::int64_t microseconds = 0;
    };
    std::optional<Position> askPosition();

    // Called after a call that changed `playback()`, once per such call,
    // with the new value; never for a call that changed nothing.
    std::function<void(const Playback&)> onChange;

private:
    void learn(std::string_view command, std::string_view reply, bool afterPosition);
    static std::optional<Position> readPosition(std::string_view reply);

    MciService& inner_;
    Playback playback_;
    std::int64_t position_ = 0;
    bool afterPosition_ = false; // the call before was a position query
};

} // namespace spindl
