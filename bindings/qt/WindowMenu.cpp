/*
 * Filters the application's events to open a popup menu on the user's right-button releases and
 * menu keys. The filter only decides and picks the place; the opening itself waits for a zero
 * timer, so the current event is finished first.
 */
#include "bindings/qt/WindowMenu.h"

#include "bindings/qt/QtWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace spindl::qt {

WindowMenu::WindowMenu(QtWindow& window) : window_(window), menu_(&window)
{
    menu_.setObjectName(QStringLiteral("windowMenu"));
    // Installed after the window's own filter, so it sees input first.
    qApp->installEventFilter(this);
}

WindowMenu::~WindowMenu()
{
    qApp->removeEventFilter(this);
}

QAction* WindowMenu::addEntry(const QString& text, std::function<void()> chosen)
{
    QAction* action = menu_.addAction(text);
    connect(action, &QAction::triggered, this, [chosen = std::move(chosen)] { chosen(); });
    return action;
}

void WindowMenu::popUp(QPoint global)
{
    menu_.popup(global);
}

void WindowMenu::popUpLater(QPoint global)
{
    // After the input's own handlers have run.
    QTimer::singleShot(0, this, [this, global] { popUp(global); });
}

bool WindowMenu::eventFilter(QObject* receiver, QEvent* event)
{
    // Qt hands input to the native window before the widgets, so matching its handle catches each
    // input once, ahead of any control. Events the program sends itself are not spontaneous and
    // pass by.
    if (receiver != window_.windowHandle() || !event->spontaneous()) return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) popUpLater(mouse->globalPosition().toPoint());
        // Not consumed: the control under the mouse still needs its release.
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
    // Modifiers are compared whole, so Ctrl+Shift+F10 goes on to the window.
    const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) return false;
    const QWidget* focus = window_.focusWidget();
    popUpLater(focus != nullptr ? focus->mapToGlobal(QPoint(0, focus->height())) : window_.mapToGlobal(QPoint(0, 0)));
    return true;
}

} // namespace spindl::qt
