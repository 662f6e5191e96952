#pragma once

#include <cstdint>

namespace spindl {

class Form1;
class PlaybackWatcher;

// What the desktop's media controls tell of the player: whether it plays,
// what their methods can do now, and where a move within the track lands.
// Read from the window's program (its queries, its buttons, the player
// state) and from what the drive told (the watcher); no Qt.
//
// Contract: asked on the window's thread only, at any time (also while a
// handler waits with events let through); nothing here sends a command or
// changes anything. Each answer follows the window's input and the drive's
// replies as they come: a click's effect is read as soon as its handler has
// sent its commands, not at the next status refresh.
class NowPlaying {
public:
    enum class Status { stopped, playing, paused };

    // `form` and `watched` (the service `form` sends its commands through)
    // outlive this object.
    NowPlaying(const Form1& form, const PlaybackWatcher& watched) : form_(form), watched_(watched) {}

    // Stopped while the window shows its door open. Paused while the
    // window says the disc is paused (also after next,
    // previous or first track moved the paused drive: Play resumes there).
    // Playing while a play mode plays on by itself (the repeat's passes,
    // shuffle, random, a program's list; the drive stands still a moment
    // between two of its plays) or a search is held. Otherwise the drive's
    // mode as the watcher last read it from a command or a status reply.
    Status status() const;

    // Whether each method would do something now: play while playing or
    // when play or pause takes a click; pause while paused or when pause
    // takes one; next while a later track (or a mode's list) follows,
    // previous while an earlier one does; seek while the searches take a
    // press and the track's length is known.
    bool canPlay() const;
    bool canPause() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canSeek() const;

private:
    const Form1& form_;
    const PlaybackWatcher& watched_;
};

// Where a move within a track of `trackLength` microseconds (0 to 1000
// minutes, as the watcher reads lengths) lands, in frames from its start:
// never before the start, never past the track's last second (as the
// window's searches), whatever the other numbers; a sum saturates at the
// limits of the integer instead of wrapping. `microseconds` is the place
// asked for; `from` and `offset` a place and a move from it.
std::int64_t frameWithinTrack(std::int64_t microseconds, std::int64_t trackLength);
std::int64_t frameAfterMove(std::int64_t from, std::int64_t offset, std::int64_t trackLength);

} // namespace spindl
