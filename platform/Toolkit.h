#pragma once

#include "platform/Clock.h"

#include <string_view>

namespace spindl {

// The window toolkit as the handlers see it. Everything else a toolkit does
// (drawing, delivering input and ticks) happens in its binding, which drives
// the control models and calls the handlers through them.
//
// Every method is called on the window thread only: from start-up, from an
// event handler or a timer tick, possibly nested in another call of this
// interface. The ticks a binding delivers meanwhile go to Form1::deliverTick,
// which keeps a box's ticks back and never re-enters a timer's tick.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Shows a modal box with `title`, `text` and a single OK button, no icon.
    // Lines of `text` are separated by a carriage return ('\r') and show as
    // separate lines. Returns when the user has closed the box. While it is
    // open the window takes no input; ticks still fall due and are handed to
    // the window, which drops them. May be called before the window is shown
    // (the start-up boxes stand alone).
    virtual void messageBox(std::string_view title, std::string_view text) = 0;

    // Runs each window event pending when it is called (clicks, presses,
    // releases, due timer ticks, repaints) once, then returns without
    // waiting. Events they queue or make due wait for the next call, so a
    // loop around doEvents always moves on. The events' handlers run nested
    // inside the caller.
    virtual void doEvents() = 0;

    // Handles window events as they arrive for `duration` on the clock the
    // player runs on, then returns; never sooner, and zero or less is one
    // doEvents(). Ticks that fall due meanwhile are handed to the window.
    // Costs nothing while no event comes: used where a loop must let events
    // through but not spin.
    virtual void doEventsFor(Milliseconds duration) = 0;

    // As doEventsFor, but returns early as soon as an input handler (a
    // click, a mouse press or release, input the binding queues itself) has
    // run in it, once the events pending at that moment have run once, as
    // doEvents runs them. A loop around it so sees what an input handler did
    // to the drive before any event that comes later runs.
    virtual void doEventsUntilInput(Milliseconds atMost) = 0;

    // Lets `duration` pass on the player's clock without running any input
    // handler or timer tick; zero or less returns at once. Input that comes
    // meanwhile stays queued, and each timer whose tick falls due meanwhile
    // keeps one tick back; they run, input first, at the next doEvents (or
    // doEventsFor, doEventsUntilInput) or once the running handler has
    // returned, as a busy loop would have left them queued. Meanwhile the
    // window keeps painting and answering the window manager, and a close of
    // the window ends the program at once. Costs nothing while it waits: used
    // between the polls of a wait that handles no events.
    virtual void waitWithoutInput(Milliseconds duration) = 0;
};

} // namespace spindl
