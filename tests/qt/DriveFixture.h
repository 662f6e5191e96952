#pragma once

#include "bindings/headless/RecordingMci.h"
#include "bindings/headless/SequenceRandom.h"
#include "bindings/qt/MessageBox.h"
#include "bindings/qt/QtToolkit.h"
#include "bindings/qt/QtWindow.h"
#include "drive/CdFormat.h"
#include "drive/cdaudio/VirtualDrive.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace spindl::qt::test {

// Closes every modal box that comes up, with its OK button as a user would,
// and notes each one's title and text ("title|text", line breaks as \n).
class ModalBoxCloser {
public:
    ModalBoxCloser()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = dynamic_cast<MessageBox*>(QApplication::activeModalWidget());
            // A closed box is hidden at once and is no longer the modal one.
            if (box == nullptr || !box->isVisible()) return;
            closed.push_back(box->windowTitle().toStdString() + "|" + box->text().toStdString());
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
        });
        timer_.start();
    }

    std::vector<std::string> closed;

private:
    QTimer timer_;
};

// The machine's steady clock, which a test may move on at once where it
// would otherwise wait for the disc to play on: the drive's time and the
// window's move together.
class SkippingClock final : public Clock {
public:
    Milliseconds now() const override { return steady_.now() + Milliseconds(skipped_.load()); }
    void sleepFor(Milliseconds duration) override { steady_.sleepFor(duration); }
    void skip(Milliseconds duration) { skipped_ += duration.count(); }

private:
    SteadyClock steady_;
    std::atomic<Milliseconds::rep> skipped_{0};
};

// The player as it runs for a user: the real window on the Qt toolkit, real
// time, the virtual drive with one disc behind the recording wrapper. The
// start-up boxes are closed by the test before the window is shown.
class QtDriveTest : public ::testing::Test {
public:
    explicit QtDriveTest(const std::vector<std::string_view>& trackLengths)
        : drive(clock, {tocOfLengths(trackLengths)}, VirtualDrive::Options{.latency = Milliseconds(1)})
    {
        EXPECT_TRUE(tocOfLengths(trackLengths)) << "track lengths as m:ss";
        toolkit.setMainWindow(&window);
    }

    // Start-up with both boxes closed, then the window on screen.
    void start()
    {
        {
            ModalBoxCloser closer;
            form.load();
            ASSERT_EQ(closer.closed.size(), 2u) << "the two start-up boxes";
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(drive.mode(), "stopped");
        recorder.clear();
    }

    template <typename W = QWidget>
    W* widget(const Control& control)
    {
        return qobject_cast<W*>(window.widgetFor(control));
    }

    QString shownText(const Label& label) { return widget<QLabel>(label)->text(); }
    // A left click on `control`'s widget.
    void click(const Control& control) { QTest::mouseClick(window.widgetFor(control), Qt::LeftButton); }
    // The centre of `control`'s widget in window coordinates.
    QPoint centreOf(const Control& control)
    {
        QWidget* shown = window.widgetFor(control);
        return shown->mapTo(&window, shown->rect().center());
    }
    bool shown(const Control& control) { return window.widgetFor(control)->isVisible(); }

    // The index of the first call at or after `from` whose command is
    // `command` (or starts with it, when `prefix`); the calls' size if none.
    std::size_t find(std::string_view command, std::size_t from = 0, bool prefix = false) const
    {
        const auto& calls = recorder.calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            const std::string& sent = calls[i].command;
            if (prefix ? sent.starts_with(command) : sent == command) return i;
        }
        return calls.size();
    }

    SkippingClock clock;
    VirtualDrive drive;
    RecordingMci recorder{drive};
    SequenceRandom random{{0.5}};
    QtToolkit toolkit;
    Form1 form{{recorder, toolkit, random, clock}};
    QtWindow window{form};
};

} // namespace spindl::qt::test
