#pragma once

#include "platform/MciService.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace spindl {

// What the drive last told the player about its play, for the desktop's
// media controls: passes every call on to another service unchanged and
// reads the player's commands and the replies to its status queries. It
// sends nothing of its own but the two queries below, so the drive sees the
// player's commands as they are.
//
// Read from successful calls only (a failed one tells nothing):
// - the transport commands: "play cdaudio ..." plays; "pause cdaudio" pauses
//   a play; "stop cdaudio", "seek cdaudio ..." and the door ("set cdaudio
//   door ...") stop. In the tmsf time format ("set cdaudio time format
//   tmsf", until another format or "open cdaudio") the track a seek or a
//   play goes to is the number at the start of its position ("seek cdaudio
//   to start": track 1).
// - "status cdaudio mode" as the status refresh reads it, that is right after
//   its position query: a reply containing "playing" is playing, one
//   containing "paused" is paused, any other is stopped. The handlers' own
//   mode queries are passed over for the mode, so a stop on the way to the
//   next track does not show as stopped for a second; but a reply with
//   "open" or "not ready" is stopped whoever asks (the door open or moving,
//   a disc taken out by hand).
// - "status cdaudio current track": the track number at the reply's start.
//   A new track forgets the length until that track's length is read.
// - "status cdaudio length track N", N the current track: the length
//   "mm:ss:ff" (75 frames a second).
// - "status cdaudio number of tracks": the count at the reply's start.
// - "status cdaudio position": the time within the track of a
//   "tt:mm:ss:ff" position.
// A length or position that does not read as "mm:ss:ff" counts as 0.
//
// What it read of one disc is never told with another disc's: a door
// command and any mode reply "open" or "not ready" forget the track, its
// length and the count; a count other than the one read before (another
// disc, its track read already) forgets the track's length.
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
    HandChanges handChanges() override { return inner_.handChanges(); }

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

    // Asks the drive for the current track's length when it is not known
    // (a command moved to a track whose length the player has not asked),
    // as the desktop's controls want it at once: the other query of its own.
    // Tells no change; a failed query leaves the length unknown.
    void askTrackLength();

    // Called after a call that changed `playback()`, once per such call,
    // with the new value; never for a call that changed nothing.
    std::function<void(const Playback&)> onChange;

private:
    void learn(std::string_view command, std::string_view reply, bool afterPosition);
    void follow(std::string_view command);
    void moveTo(int track);
    static std::optional<Position> readPosition(std::string_view reply);

    MciService& inner_;
    Playback playback_;
    std::int64_t position_ = 0;
    bool afterPosition_ = false; // the call before was a position query
    bool tmsf_ = false;          // positions in commands are track:minutes:seconds:frames
};

} // namespace spindl
