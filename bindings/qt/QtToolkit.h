#pragma once

#include "platform/Toolkit.h"

#include <QPointer>
#include <QWidget>

namespace spindl::qt {

// The window toolkit on Qt: modal boxes are MessageBoxes, letting events
// run is the Qt event loop run from inside the handler.
class QtToolkit final : public Toolkit {
public:
    // The window the boxes belong to once it is shown; before that (the
    // start-up boxes) they stand alone.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    // A modal MessageBox: the title, the text with each carriage return as a
    // line break, one OK button and no icon. Returns once it is closed.
    void messageBox(std::string_view title, std::string_view text) override;

    // Runs every event pending now once and returns.
    void doEvents() override;

    // Runs events as they come, in a nested event loop, for `duration`.
    void doEventsFor(Milliseconds duration) override;

private:
    QPointer<QWidget> mainWindow_;
};

} // namespace spindl::qt
