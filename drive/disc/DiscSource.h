#pragma once

#include "drive/CdFormat.h"
#include "drive/disc/DiscInfo.h"
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace spindl {

// What the drive's tray holds, as far as the source can tell.
enum class TrayState {
    loaded,   // closed, a disc is ready: toc() and read() work
    empty,    // closed, no disc (or no audio the drive can read)
    open,     // the door is open
    settling, // the door moves or a disc spins up: the drive is not ready
};

enum class ReadStatus {
    ok,        // every sector read
    failed,    // a sector could not be read; `out` holds silence where it failed
    concealed, // a sector could not be read; `out` holds sound made up to cover
               // it (or silence), and the source has told the user itself
    noDisc,    // the tray holds no disc any more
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
    // little-endian stereo. Data-track sectors, generated gaps and sectors
    // that cannot be read come out as silence. Blocks until done.
    virtual ReadStatus read(std::int64_t first, int count, std::span<std::byte> out) = 0;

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
};

} // namespace spindl
