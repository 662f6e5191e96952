/*
 * Runs the program's waits and message boxes on Qt's event loop. The waits that let input through
 * first run what the window has held back, then process events for one pass or until a timer ends;
 * waitWithoutInput holds events instead. A count of handled inputs, raised by the window's
 * callback, tells doEventsUntilInput whether one came.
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
    // leaves its loop once control comes back to it.
    window_->setOnInputHandled([this] {
        ++inputsHandled_;
        for (QEventLoop* loop : untilInput_) loop->quit();
    });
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

void QtToolkit::runLoop(Milliseconds duration, QEventLoop& loop)
{
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    // QTimer takes an int of milliseconds, so a longer wait is cut to 2,147,483,647, about 24.8
    // days.
    end.start(static_cast<int>(std::min<Milliseconds::rep>(duration.count(), std::numeric_limits<int>::max())));
    loop.exec();
}

void QtToolkit::doEventsFor(Milliseconds duration)
{
    if (duration.count() <= 0) {
        doEvents();
        return;
    }
    if (window_) window_->runHeld();
    QEventLoop loop;
    runLoop(duration, loop);
}

void QtToolkit::doEventsUntilInput(Milliseconds atMost)
{
    if (atMost.count() <= 0) {
        doEvents();
        return;
    }
    // Counted before the held events run, since one of them may already be the awaited input; then
    // no loop is entered.
    const unsigned long before = inputsHandled_;
    if (window_) window_->runHeld();
    if (inputsHandled_ == before) {
        QEventLoop loop;
        untilInput_.push_back(&loop);
        runLoop(atMost, loop);
        // A wait started inside this loop adds and removes its own entry before returning here, so
        // the last entry is this one.
        untilInput_.pop_back();
        // An unchanged count means that the time ran out.
        if (inputsHandled_ == before) return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtToolkit::waitWithoutInput(Milliseconds duration)
{
    if (duration.count() <= 0) return;
    // The hold lasts to the end of the function, so it covers the whole loop.
    const EventHold hold(window_ ? &window_->heldEvents() : nullptr);
    QEventLoop loop;
    runLoop(duration, loop);
}

} // namespace spindl::qt
