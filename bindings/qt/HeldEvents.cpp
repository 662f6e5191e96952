#include "bindings/qt/HeldEvents.h"

#include "bindings/qt/KeyRepeats.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <memory>
#include <utility>

namespace spindl::qt {

HeldEvents::HeldEvents(QWidget& window) : QObject(&window), window_(window)
{
    QCoreApplication::instance()->installEventFilter(this);
    // Installed after this filter, so it sees each key event first.
    keyRepeats_ = new KeyRepeats(this);
}

HeldEvents::~HeldEvents()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

namespace {

// A pointer event as plain values. A Qt pointer event shares its point with
// the pointer's live state, which moves on with the pointer, from the moment
// it is made; so the event to send is made only when it is sent.
struct PointerInput {
    QEvent::Type type;
    QPointF scenePosition, globalPosition;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    const QPointingDevice* device;
    quint64 timestamp;

    static PointerInput of(const QMouseEvent& event)
    {
        return {event.type(),    event.scenePosition(), event.globalPosition(), event.button(),
                event.buttons(), event.modifiers(),     event.pointingDevice(), event.timestamp()};
    }

    // To a window, whose own coordinates are the scene's.
    void sendTo(QObject* window) const
    {
        QMouseEvent event(type, scenePosition, scenePosition, globalPosition, button, buttons, modifiers, device);
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(window, &event);
    }
};

bool isMouseEvent(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return true;
    default: return false;
    }
}

} // namespace

bool HeldEvents::holdInput(const std::function<void()>& input)
{
    if (!holdingInput()) return false;
    input_.push_back({input});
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
        const std::function<void()> input = std::move(input_.front().run);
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
    const QPointer<QObject> target(receiver);
    if (!isMouseEvent(*event)) {
        // Keys and the rest carry values of their own; a press that repeats
        // its key stays known as one.
        std::shared_ptr<QEvent> copy;
        if (event->type() == QEvent::KeyPress && keyRepeats_->repeats(static_cast<const QKeyEvent&>(*event))) {
            const auto& press = static_cast<const QKeyEvent&>(*event);
            copy = std::make_shared<QKeyEvent>(press.type(), press.key(), press.modifiers(), press.nativeScanCode(),
                                               press.nativeVirtualKey(), press.nativeModifiers(), press.text(), true,
                                               press.count(), press.device());
        } else {
            copy.reset(event->clone());
        }
        input_.push_back({[target, copy] {
            if (target) QCoreApplication::sendEvent(target, copy.get());
        }});
        return true;
    }
    const PointerInput pointer = PointerInput::of(static_cast<const QMouseEvent&>(*event));
    HeldInput held{[target, pointer] {
                       if (target) pointer.sendTo(target);
                   },
                   pointer.type == QEvent::MouseMove, pointer.buttons};
    // A move after a move: only where the pointer went last matters.
    if (held.pointerMove && !input_.empty() && input_.back().pointerMove && input_.back().buttons == held.buttons)
        input_.back() = std::move(held);
    else
        input_.push_back(std::move(held));
    return true;
}

} // namespace spindl::qt
