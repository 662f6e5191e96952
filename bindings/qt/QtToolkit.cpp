/*
 * Lets events run from inside a handler, for a time, until input, or with input held back, and
 * shows modal boxes. The timed waits share handleEvents, which a handler started by one of its
 * events may enter again. Timers kept by depth hold such waits apart, and an inner one must end
 * before the outer can go on.
 */
#include "bindings/qt/QtToolkit.h"

#include "bindings/qt/Captions.h"
#include "bindings/qt/MessageBox.h"
#include "bindings/qt/QtWindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace spindl::qt {

void QtToolkit::setMainWindow(QtWindow* window)
{
    window_ = window;
    if (window_ == nullptr) return;
    // Any input callback ends every doEventsUntilInput under way: each one
    // leaves once control comes back to it.
    window_->setOnInputHandled([this] { ++inputsHandled_; });
}

void QtToolkit::messageBox(std::string_view title, std::string_view text)
{
    QWidget* parent = window_ && window_->isVisible() ? window_.data() : nullptr;
    MessageBox box(parent, fromLatin1(title), fromLatin1(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    box.exec();
}

void QtToolkit::doEvents()
{
    if (window_) window_->runHeld();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtToolkit::handleEvents(Milliseconds duration, bool untilInput)
{
    if (depth_ == waits_.size()) {
        auto& added = waits_.emplace_back(std::make_unique<NestedWait>());
        added->end.setSingleShot(true);
        added->end.setTimerType(Qt::PreciseTimer);
        QObject::connect(&added->end, &QTimer::timeout, [nested = added.get()] { nested->due = true; });
    }
    // Raising depth_ before events run gives a nested wait the next slot: inside the first wait,
    // depth_ is 1 and it takes waits_[1]. The reference survives the vector's growth, as each
    // entry is held by pointer.
    NestedWait& nested = *waits_[depth_++];
    nested.due = false;
    nested.end.start(static_cast<int>(std::min<Milliseconds::rep>(duration.count(), std::numeric_limits<int>::max())));
    const unsigned long before = inputsHandled_;
    while (!nested.due && !(untilInput && inputsHandled_ != before))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    nested.end.stop(); // when input ended the wait first
    --depth_;
}

void QtToolkit::doEventsFor(Milliseconds duration)
{
    if (duration.count() <= 0) {
        doEvents();
        return;
    }
    if (window_) window_->runHeld();
    handleEvents(duration);
}

void QtToolkit::doEventsUntilInput(Milliseconds atMost)
{
    if (atMost.count() <= 0) {
        doEvents();
        return;
    }
    const unsigned long before = inputsHandled_;
    if (window_) window_->runHeld();
    // Input run by runHeld already counts, so the wait is skipped and only the last pass runs.
    if (inputsHandled_ == before) {
        handleEvents(atMost, true);
        if (inputsHandled_ == before) return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtToolkit::waitWithoutInput(Milliseconds duration)
{
    if (duration.count() <= 0) return;
    // Lives until the function returns, so it covers the whole wait.
    const EventHold hold(window_ ? &window_->heldEvents() : nullptr);
    handleEvents(duration);
}

} // namespace spindl::qt
