#pragma once

#include "platform/Toolkit.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QEventLoop;

namespace spindl::qt {

class QtWindow;

// The window toolkit on Qt: modal boxes are MessageBoxes, letting events
// run is the Qt event loop run from inside the handler, and a wait without
// input is that loop with the window's input and ticks held back.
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

    // Runs what a wait held, then events as they come, in a nested event
    // loop, for `duration`; doEventsUntilInput leaves the loop once an input
    // callback of the window has run, then runs what is pending once.
    void doEventsFor(Milliseconds duration) override;
    void doEventsUntilInput(Milliseconds atMost) override;

    // A nested event loop for `duration` while the window holds its input
    // and ticks; paints, the window manager's messages and a close go on.
    void waitWithoutInput(Milliseconds duration) override;

private:
    // A nested event loop for `duration`.
    void runLoop(Milliseconds duration, QEventLoop& loop);

    QPointer<QtWindow> window_;
    // The loops of doEventsUntilInput under way, innermost last.
    std::vector<QEventLoop*> untilInput_;
    unsigned long inputsHandled_ = 0; // input callbacks of the window run so far
};

} // namespace spindl::qt
