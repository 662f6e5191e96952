#pragma once

#include "platform/Clock.h"
#include "platform/MciService.h"
#include "platform/Toolkit.h"

#include <cstdint>

namespace spindl {

class Form1;

// The window following what a user's hands do to the drive. When the tray
// comes out without the window asking (the drive's eject button, a laptop's
// tray pulled), the window's own Open CD Door handlers run, press and then
// click, so the window ends up as that click leaves it. When the tray goes
// in again by hand, or the disc is changed behind a closed door, the Close
// CD Door handlers run, so the window reads the disc (its cells, track
// count and length) or the empty tray as that click does. A drive whose door
// only the window moves never calls for either.
//
// Whatever follows one change shows at most one error box, however many of
// the commands fail: the window is built on toolkit(), which passes
// everything on to the real toolkit but lets only the first error report
// through from the moment the drive knows of a change the window has not
// followed yet until the handlers that follow it have returned.
//
// A binding calls follow() about once a second (interval), posted as the
// window's own input, and before each timer tick it hands the window, so
// that no tick meets a drive that changed unseen.
//
// Window thread only.
class DoorFollower {
public:
    static constexpr Milliseconds interval{1000};

    // `drive` is the service the window calls; `toolkit` the real one. Both
    // outlive the follower.
    DoorFollower(MciService& drive, Toolkit& toolkit);
    DoorFollower(const DoorFollower&) = delete;
    DoorFollower& operator=(const DoorFollower&) = delete;

    // The toolkit to build the window on.
    Toolkit& toolkit() { return boxes_; }
    // The window to follow the drive with, built on toolkit(); it outlives
    // the follower, or detach() comes first.
    void attach(Form1& form) { form_ = &form; }

    // Whether the drive has changed since follow() last ran its handlers:
    // a look at the drive and nothing more, for a binding deciding to post
    // follow().
    bool changed();
    // Looks at the drive and, when it changed by hand since the last look,
    // runs the window's door handlers. Does nothing while a box is open or
    // while its own handlers run (the change is followed at a later call),
    // or before attach().
    void follow();

private:
    // The real toolkit, with the boxes of one change cut to one.
    class OneBoxPerChange final : public Toolkit {
    public:
        OneBoxPerChange(DoorFollower& follower, Toolkit& inner) : follower_(follower), inner_(inner) {}
        void messageBox(std::string_view title, std::string_view text) override;
        void doEvents() override { inner_.doEvents(); }
        void doEventsFor(Milliseconds duration) override { inner_.doEventsFor(duration); }
        void doEventsUntilInput(Milliseconds atMost) override { inner_.doEventsUntilInput(atMost); }
        void waitWithoutInput(Milliseconds duration) override { inner_.waitWithoutInput(duration); }

        bool boxOpen() const { return open_ > 0; }
        // The next change may show a box again.
        void changeFollowed() { shown_ = false; }

    private:
        DoorFollower& follower_;
        Toolkit& inner_;
        int open_ = 0;
        bool shown_ = false; // the change under way has had its box
    };

    MciService& drive_;
    OneBoxPerChange boxes_;
    Form1* form_ = nullptr;
    std::uint64_t followed_ = 0; // the drive's count of changes, as last followed
    bool following_ = false;     // the handlers that follow a change run
};

} // namespace spindl
