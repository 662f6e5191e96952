#pragma once

#include "platform/Toolkit.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace spindl::qt {

class QtWindow;

// The window toolkit on Qt: modal boxes are MessageBoxes, letting events
// run is Qt's event loop run from inside the handler, and a wait without
// input is the same with the window's input and ticks held back.
class QtToolkit final : public Toolkit {
public:
    // The window the boxes belong to once it is shown and whose input and
    // ticks the waits hold; before that (the start-up boxes) boxes stand
    // alone and nothing is held.
    void setMainWindow(QtWindow* window);

    // A modal MessageBox: the title, the text with each carriage return as a
    // line break, one OK button and no icon. Returns once it is closed.
    void messageBox(std::string_view title, std::string_view text) override;

    // Runs what a wait held, then every event pending now, once, and returns.
    void doEvents() override;

    // Runs what a wait held, then events as they come for `duration`;
    // doEventsUntilInput stops once an input callback of the window has run,
    // then runs what is pending once.
    void doEventsFor(Milliseconds duration) override;
    void doEventsUntilInput(Milliseconds atMost) override;

    // Events as they come for `duration` while the window holds its input
    // and ticks; paints, the window manager's messages and a close go on.
    void waitWithoutInput(Milliseconds duration) override;

private:
    // The end of the events handled at one depth of nesting. A wait's passes
    // run one after the other at the same depth, so each depth keeps its
    // timer for the next pass instead of making one each time.
    struct NestedWait {
        QTimer end;
        bool due = false;
    };

    // Handles events as they come, each Qt event loop pass waiting for the
    // next, for `duration`, or until an input callback has run when
    // `untilInput`. No event loop is made or quit (a quit wakes the event
    // dispatcher once more), so a pass costs one wakeup.
    void handleEvents(Milliseconds duration, bool untilInput = false);

    QPointer<QtWindow> window_;
    std::vector<std::unique_ptr<NestedWait>> waits_; // by depth
    std::size_t depth_ = 0;                          // waits under way
    unsigned long inputsHandled_ = 0;                // input callbacks of the window run so far
};

} // namespace spindl::qt
