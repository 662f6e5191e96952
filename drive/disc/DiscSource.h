#pragma once

#include "drive/CdFormat.h"
#include "platform/Clock.h"
#include "platform/DiscInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace spindl {

// What the drive's tray holds, as far as the source can tell.
enum class TrayState {
    loaded,   // closed, a disc is ready: toc() and read() work
    empty,    // closed, no disc (or no audio the drive can read)
    open,     // the door is open
    settling, // the door moves or a disc spins up: the drive is not ready
};

// A run of sectors that a read could not give as the disc holds them.
struct Unreadable {
    std::int64_t first = 0; // sector
    std::int64_t count = 0; // sectors, at least 1
    bool concealed = false; // sound made up to cover them; false: silence
    friend bool operator==(const Unreadable&, const Unreadable&) = default;
};

// What a read came to besides the sectors it wrote.
struct ReadResult {
    // The tray holds no disc any more: nothing more can be read.
    bool noDisc = false;
    // What could not be read, in order; runs that touch differ in kind.
    std::vector<Unreadable> unreadable;
    // Where the drive was set to read faster with this read, to keep up
    // with a stretch that reads slowly (a CD drive's retries on a scratch).
    std::optional<std::int64_t> readFaster;

    // The tray holds no disc.
    static ReadResult withoutDisc() { return {true, {}, std::nullopt}; }
    // Every sector read as the disc holds it.
    bool clean() const { return !noDisc && unreadable.empty(); }
    // Adds `count` sectors from `first` (after every run so far), joined to
    // the last run when they go on from it in the same kind.
    void add(std::int64_t first, std::int64_t count, bool concealed)
    {
        if (count <= 0) return;
        if (!unreadable.empty()) {
            Unreadable& last = unreadable.back();
            if (last.first + last.count == first && last.concealed == concealed) {
                last.count += count;
                return;
            }
        }
        unreadable.push_back({first, count, concealed});
    }
    friend bool operator==(const ReadResult&, const ReadResult&) = default;
};

// A source of audio sectors: disc images, the built-in discs, a real drive.
//
// Threads: tray() and toc() are called from one thread (the window's).
// read() is called from one other thread (the reader), possibly while tray()
// or toc() run. openTray() and closeTray() may be called from any thread, one
// at a time, but never while any other method runs: the caller stops its
// reader first, and asks nothing else of the source until the move has
// returned (which orders the move's effects before the calls that follow).
class DiscSource {
public:
    virtual ~DiscSource() = default;

    // The tray now. Cheap enough to ask on every command (for a real drive
    // one system call). A source that notices here that the disc changed
    // (a real drive, while stopped) updates toc() before it returns.
    virtual TrayState tray() = 0;

    // The loaded disc's table of contents; null unless tray() said loaded.
    // The pointer stays valid until the next tray(), openTray() or
    // closeTray() call that changes the disc.
    virtual const DiscToc* toc() = 0;

    // The loaded disc's titles and codes (empty unless tray() said loaded,
    // and where the disc has none); called from the window's thread, like
    // toc(), and as cheap: a source reads them when it reads the toc.
    virtual DiscInfo info() { return {}; }

    // Reads `count` sectors starting at `first` (0 <= first, first + count <=
    // the lead-out) into `out`, which holds count * 2352 bytes: 16-bit
    // little-endian stereo. Data-track sectors and generated gaps come out
    // as silence and are no failure. What cannot be read (a sector the drive
    // cannot read, a file cut short, sectors outside the disc or beyond
    // `out`) comes out as silence, or as sound made up to cover it, and is
    // returned, not told: the caller words it. Blocks until done.
    virtual ReadResult read(std::int64_t first, int count, std::span<std::byte> out) = 0;

    // Opens the door (eject) or closes it (load). Returns true when the
    // command was taken; false with lastError() set when the drive refused.
    // A source may pass through TrayState::settling before open or loaded.
    // May block until the tray has moved (a real drive: a few seconds).
    virtual bool openTray() = 0;
    virtual bool closeTray() = 0;

    // One line saying why the last openTray() or closeTray() failed.
    virtual std::string lastError() const { return {}; }

    // While tray() reads settling, how long from now it settles; zero when
    // the source cannot tell (a real drive). Asked as tray() is, and as cheap.
    virtual Milliseconds settlesIn() { return Milliseconds(0); }

    // How many times tray() has seen the tray come out or go in, or the disc
    // change behind a closed door, without openTray() or closeTray() asking:
    // what a user's hands did to the drive. Counted once the tray has
    // settled; the first tray() counts nothing. Asked after tray(), on its
    // thread, and as cheap. A source whose door only the player moves (disc
    // images, the built-in discs) answers 0.
    virtual std::uint64_t changesByHand() { return 0; }
};

} // namespace spindl
