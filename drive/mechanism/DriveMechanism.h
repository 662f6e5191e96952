#pragma once

#include "drive/disc/DiscSource.h"
#include "platform/Clock.h"

#include <cstdint>
#include <optional>

namespace spindl {

enum class TransportState { stopped, playing, paused };

// What the drive is doing, as of one moment. Positions are frames (sectors,
// 75 a second) from the start of the program area.
struct DriveStatus {
    TrayState tray = TrayState::empty;
    TransportState transport = TransportState::stopped; // stopped unless tray is loaded
    std::int64_t position = 0;                          // 0 unless tray is loaded; at most the lead-out
};

// Which channels are heard: an "off" channel plays as silence.
struct Channels {
    bool left = true;
    bool right = true;
    friend bool operator==(const Channels&, const Channels&) = default;
};

// The mechanism of a CD drive under the cdaudio command language: it plays,
// pauses, seeks and moves the door, and tells where it stands. It never sees
// a command text. The front end checks every command completely (syntax,
// ranges, the drive's readiness) before it calls here, so each operation
// below has preconditions instead of errors, and a refused command reaches
// no mechanism. The one thing the hardware may still refuse is a door: then
// nothing has changed, or, for a door that moves while the command has
// returned, as little as can be kept (below).
//
// Threads: every method is called from one thread (the window's). None
// blocks on disc or audio I/O, except that a door moved within its command
// may wait for one disc read in flight.
class DriveMechanism {
public:
    virtual ~DriveMechanism() = default;

    // The state now: a play that reached its end point has stopped there, a
    // door that finished moving has settled, a disc change noticed while
    // stopped has loaded the new table of contents (stopped at frame 0). The
    // front end asks once at the start of every command; a poll costs little
    // and allocates nothing.
    virtual DriveStatus status() = 0;

    // The loaded disc's table of contents: 1 to 99 audio or data tracks, the
    // first at frame 0, each at least one frame, without gaps. Null unless
    // the last status() said loaded; valid until the next status() or door
    // operation.
    virtual const DiscToc* toc() const = 0;

    // Preconditions of play, pause, resume, stop and seek: the last status()
    // said loaded; frames lie within [0, the lead-out].

    // Plays from `from` (or, when empty, from exactly where the drive stands)
    // up to frame `to`, which lies after the start; then stops at `to`.
    virtual void play(std::optional<std::int64_t> from, std::int64_t to) = 0;
    // Only while playing: holds the position; resume() or play() goes on from it.
    virtual void pause() = 0;
    // Only while paused: plays on to the same end point.
    virtual void resume() = 0;
    // Stops where the drive stands (nothing changes when stopped already).
    virtual void stop() = 0;
    // Stops and stands at `frame`.
    virtual void seek(std::int64_t frame) = 0;

    // Only while the tray is loaded or empty (the door closed): opens the
    // door; the tray settles, then reads open. Only while open: closes it;
    // the tray settles, then reads loaded or empty. Either stops a play and
    // leaves the position at 0. False when the drive refused: nothing changed.
    // A mechanism whose door takes long to move may instead take the command
    // at once and read settling while the door moves; a refusal that comes
    // then is reported its own way, and the door then reads as it is.
    virtual bool openDoor() = 0;
    virtual bool closeDoor() = 0;

    // Any time: which channels are heard from now on (also for later plays).
    virtual void setChannels(Channels channels) = 0;

    // How long from now status() stays as it is, position aside, unless an
    // operation above changes it: until a play reaches its end point or the
    // door settles. Milliseconds::max() when nothing is under way; zero when
    // the mechanism cannot tell. Never more than the truth.
    virtual Milliseconds steadyFor() = 0;

    // What the user's hands did to the drive, as of the last status(): how
    // many times its tray came out or went in, or its disc changed, with no
    // door command (DiscSource::changesByHand). A mechanism whose door only
    // commands move answers 0.
    virtual std::uint64_t changesByHand() const { return 0; }
};

} // namespace spindl
