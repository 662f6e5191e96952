#pragma once

#include <QMenu>
#include <QObject>
#include <QPoint>

#include <functional>

namespace spindl::qt {

class QtWindow;

// The window's one menu, for what the window has no control for; the
// player fills it with its entries. It opens on a release of the right
// mouse button anywhere on the window (the press and the release first run
// the handlers any mouse button runs on a control), on the Menu key and on
// Shift+F10 (which then do nothing else), below the control with the focus.
// It pops up without a nested event loop: the window's handlers and waits
// go on while it is open, and an entry runs from the event loop when
// chosen. Nothing opens it while a modal box holds the window.
//
// Only the user's own input opens it, taken before the window holds it back
// during a wait, so input the window replays later opens nothing again.
class WindowMenu final : public QObject {
public:
    // Watches the input of `window`, which outlives it.
    explicit WindowMenu(QtWindow& window);
    ~WindowMenu() override;

    // Adds an entry that runs `chosen` when picked.
    QAction* addEntry(const QString& text, std::function<void()> chosen);
    // The menu itself, for submenus and separators.
    QMenu& menu() { return menu_; }

    // Shows the menu at `global` (screen coordinates).
    void popUp(QPoint global);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void popUpLater(QPoint global);

    QtWindow& window_;
    QMenu menu_;
};

} // namespace spindl::qt
