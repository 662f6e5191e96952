#include "bindings/qt/HeldEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <memory>
#include <utility>

namespace spindl::qt {

HeldEvents::HeldEvents(QWidget& window) : QObject(&window), window_(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

HeldEvents::~HeldEvents()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool HeldEvents::holdInput(const std::function<void()>& input)
{
    if (!holdingInput()) return false;
    input_.push_back(input);
    return true;
}

bool HeldEvents::holdTick(const void* timer, std::function<void()> tick)
{
    // During the wait, and after it while input is still held, so that the
    // input runs first; not while a box is open, which drops its ticks.
    if (holds_ <= 0 && (input_.empty() || QApplication::activeModalWidget() != nullptr)) return false;
    for (const HeldTick& held : ticks_)
        if (held.timer == timer) return true; // one tick per timer, as a busy loop leaves it
    ticks_.push_back({timer, std::move(tick)});
    return true;
}

void HeldEvents::runHeld()
{
    for (std::size_t pending = input_.size(); pending > 0 && !input_.empty(); --pending) {
        const std::function<void()> input = std::move(input_.front());
        input_.pop_front();
        input();
    }
    for (const HeldTick& held : std::exchange(ticks_, {})) held.tick();
}

// The window system's input reaches the window's QWindow first, which
// passes it on to the widgets; what comes from the window system is
// spontaneous, the copies sent again later are not.
bool HeldEvents::eventFilter(QObject* receiver, QEvent* event)
{
    if (!holdingInput() || !event->isInputEvent() || !event->spontaneous() || receiver != window_.windowHandle())
        return false;
    const std::shared_ptr<QEvent> copy(event->clone());
    input_.push_back([target = QPointer<QObject>(receiver), copy] {
        if (target) QCoreApplication::sendEvent(target, copy.get());
    });
    return true;
}

} // namespace spindl::qt
