#pragma once

#include "bindings/headless/SequenceRandom.h"
#include "bindings/qt/MessageBox.h"
#include "bindings/qt/QtToolkit.h"
#include "bindings/qt/QtWindow.h"
#include "drive/cdaudio/VirtualDrive.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace spindl::bindings_test {

// The window on the Qt toolkit, for the toolkit contract suite: real time
// and real modal boxes, which a stand-in user closes with their OK button.
class QtAdapter {
public:
    static constexpr const char* name = "Qt";

    QtAdapter()
    {
        qtToolkit.setMainWindow(&window);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) ADD_FAILURE() << "the window did not come up";
        user_.setInterval(1);
        QObject::connect(&user_, &QTimer::timeout, [this] { closeBoxWhenDue(); });
        user_.start();
    }

    // Start-up, its boxes closed at once.
    void start() { form.load(); }

    // An event pending from now on, posted to the window.
    void post(std::function<void()> event)
    {
        QMetaObject::invokeMethod(&window, std::move(event), Qt::QueuedConnection);
    }

    // The user clicks `button` `fromNow` from now, with the mouse through
    // the window system, as the platform delivers it.
    void clickAfter(Milliseconds fromNow, CommandButton& button)
    {
        QWidget* widget = window.widgetFor(button);
        const QPoint centre = widget->mapTo(&window, widget->rect().center());
        QTimer::singleShot(fromNow, &window,
                           [this, centre] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre); });
    }

    // Each later box stays open for at least `open` before the user closes it.
    void holdBoxesOpenFor(Milliseconds open) { boxOpenTime_ = open; }
    Milliseconds lastBoxClosedAt() const { return lastBoxClosedAt_; }

    Milliseconds now() const { return clock.now(); }

    // Runs a Qt event loop at top level until `done` holds; false when
    // `bound` passes first. The bound only guards against a hang.
    bool runUntil(const std::function<bool()>& done, Milliseconds bound)
    {
        if (done()) return true;
        QEventLoop loop;
        QTimer check;
        check.setInterval(1);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        check.start();
        guard.start(static_cast<int>(bound.count()));
        loop.exec();
        return done();
    }

    SteadyClock clock;
    VirtualDrive drive{clock, builtInDiscs(), {.latency = Milliseconds(0)}};
    SequenceRandom random{{0.5}};
    qt::QtToolkit qtToolkit;
    Toolkit& toolkit = qtToolkit;
    Form1 form{{drive, qtToolkit, random, clock}};
    qt::QtWindow window{form};

private:
    // The user: notes when a box comes up and closes it once it has been
    // open for the box-open time.
    void closeBoxWhenDue()
    {
        auto* box = dynamic_cast<qt::MessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        if (box != openBox_) {
            openBox_ = box;
            closeAt_ = now() + boxOpenTime_;
        }
        if (now() < closeAt_) return;
        lastBoxClosedAt_ = now();
        openBox_ = nullptr;
        box->okButton()->click();
    }

    QTimer user_;
    QPointer<qt::MessageBox> openBox_;
    Milliseconds closeAt_{0};
    Milliseconds boxOpenTime_{0};
    Milliseconds lastBoxClosedAt_{0};
};

} // namespace spindl::bindings_test
