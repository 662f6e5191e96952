#pragma once

#include <string>

namespace spindl {

// Takes a disc image sheet from the desktop (another start of the player,
// a file manager's "open with") and puts it behind the player's door.
//
// Contract: called on the window's thread only, at any moment (also while a
// handler waits with events let through); it reads and checks the sheet
// before it returns. A sheet it refuses changes nothing.
class SheetOpener {
public:
    enum class Placed {
        refused,   // `line` says why, in one line
        loadedNow, // the door was closed on an empty tray: the disc is in
        nextClose, // the next close of the door takes the disc up
    };
    struct Outcome {
        Placed placed = Placed::refused;
        std::string line; // what to tell the user: the refusal or where the disc went
    };

    virtual ~SheetOpener() = default;

    // `path`: a local file's absolute path.
    virtual Outcome open(const std::string& path) = 0;
};

} // namespace spindl
