#pragma once

#include "platform/Clock.h"

#include <string_view>

namespace spindl {

// The window toolkit as the handlers see it. Everything else a toolkit does
// (drawing, delivering input and ticks) happens in its binding, which drives
// the control models and calls the handlers through them.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Shows a modal box with `title`, `text` and a single OK button, no icon.
    // Lines of `text` are separated by a carriage return ('\r') and show as
    // separate lines. Returns when the user has closed the box.
    virtual void messageBox(std::string_view title, std::string_view text) = 0;

    // Lets every window event pending now run once (clicks, presses,
    // releases, due timer ticks, repaints), then returns. Handlers may run
    // nested inside the caller.
    virtual void doEvents() = 0;

    // Handles window events as they arrive for `duration`, then returns.
    // Used where a loop must let events through but not spin.
    virtual void doEventsFor(Milliseconds duration) = 0;
};

} // namespace spindl
