/*
 * Finds a button by its object name, then either runs its click at once, inside the call, or
 * queues a mouse event that takes effect when the event loop delivers it.
 */
#include "bench/WindowInput.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace spindl::bench {

namespace {

QAbstractButton& usableButton(QWidget& window, const char* name)
{
    auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) {
        std::fprintf(stderr, "spindl-bench-player: the button %s cannot be clicked\n", name);
        // _Exit() flushes no streams and runs no destructors, so output is written out first.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return *button;
}

} // namespace

void clickButton(QWidget& window, const char* name)
{
    usableButton(window, name).click();
}

void postMouseButton(QWidget& window, const char* name, bool down)
{
    QAbstractButton& button = usableButton(window, name);
    const QPointF inside(button.width() / 2.0, button.height() / 2.0);
    // The event queue takes ownership of the event, so it must be on the heap.
    QCoreApplication::postEvent(&button, new QMouseEvent(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                                                         inside, button.mapToGlobal(inside), Qt::LeftButton,
                                                         down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
}

} // namespace spindl::bench
