#pragma once

#include <functional>
#include <string>
#include <vector>

namespace spindl {

// Plays what the desktop hands the running player (another start of the
// player, a file manager's "open with", MPRIS OpenUri, the window's menu):
// disc images, or a CD drive.
//
// Contract: called on the window's thread only, at any moment (also while a
// handler waits). It reads and checks what it is given without blocking the
// window's thread, then calls `done` once, on the window's thread: refused,
// with the one line saying why, and nothing changed; or taken, and the
// first disc plays from its first track as the window's Stop, Open CD Door,
// Close CD Door and Play clicks would make it play.
class DiscOpener {
public:
    struct Outcome {
        bool taken = false;
        std::string line; // the refusal, or what plays now
    };
    using Done = std::function<void(const Outcome& outcome)>;

    virtual ~DiscOpener() = default;

    // `sources`: absolute paths or file URIs of disc images (CUE sheets,
    // folders, sound files), a disc set in its order; or a CD drive's device
    // node alone.
    virtual void open(const std::vector<std::string>& sources, Done done) = 0;
};

} // namespace spindl
