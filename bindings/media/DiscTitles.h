#pragma once

#include <string>

namespace spindl {

// The titles of one disc or one of its tracks, as a CUE sheet or CD-Text
// gives them; an empty text where the disc names none.
struct Titles {
    std::string title;
    std::string performer;
    std::string songwriter;
    friend bool operator==(const Titles&, const Titles&) = default;
};

// What the desktop shows of the disc in the tray: its titles and a cover.
//
// Contract: called on the window's thread only, whenever the desktop's media
// controls read or announce what plays (a few times a second at most, and
// also while a handler waits with events let through). A call returns at
// once: nothing in it blocks on a device or a file that may not answer (a
// lookup in a folder is kept until the disc changes). The answers are those
// of the disc loaded now; after the door has taken up another disc they are
// that disc's. Texts are UTF-8.
class DiscTitles {
public:
    virtual ~DiscTitles() = default;

    // The disc's own titles (album, album artist, its songwriter).
    virtual Titles disc() = 0;
    // Track `number`'s (1-based) titles; all empty for a number the disc
    // does not have.
    virtual Titles track(int number) = 0;
    // The absolute path of a picture of the disc's cover; empty when there
    // is none.
    virtual std::string coverPath() = 0;
};

} // namespace spindl
