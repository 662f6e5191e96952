#pragma once

#include "bindings/headless/SequenceRandom.h"
#include "bindings/qt/QtToolkit.h"
#include "bindings/qt/QtWindow.h"
#include "platform/Clock.h"
#include "platform/MciService.h"
#include "platform/RandomSource.h"
#include "ui/Form1.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace spindl::qt::test {

// A device that takes every command and answers with an empty reply, so the
// window's handlers run without a drive and show no error box.
class SilentMci final : public MciService {
public:
    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength, std::uint16_t) override
    {
        commands.emplace_back(command);
        if (reply != nullptr && replyLength > 0) reply[0] = '\0';
        return 0;
    }
    std::vector<std::string> commands;
};

// Events go to the Qt toolkit; boxes are only recorded, so start-up and any
// error report never block a test.
class RecordingBoxes final : public Toolkit {
public:
    explicit RecordingBoxes(QtToolkit& qt) : qt_(qt) {}
    void messageBox(std::string_view title, std::string_view text) override
    {
        boxes.push_back(std::string(title) + "|" + std::string(text));
    }
    void doEvents() override { qt_.doEvents(); }
    void doEventsFor(Milliseconds duration) override { qt_.doEventsFor(duration); }
    void doEventsUntilInput(Milliseconds atMost) override { qt_.doEventsUntilInput(atMost); }
    void waitWithoutInput(Milliseconds duration) override { qt_.waitWithoutInput(duration); }
    std::vector<std::string> boxes;

private:
    QtToolkit& qt_;
};

// A whole window on screen (offscreen in the tests) over a silent device.
class QtWindowTest : public ::testing::Test {
public:
    QtWindowTest()
    {
        qtToolkit.setMainWindow(&window);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    template <typename W = QWidget>
    W* widget(const Control& control)
    {
        return qobject_cast<W*>(window.widgetFor(control));
    }

    // The centre of `control`'s widget in window coordinates.
    QPoint centreOf(const Control& control)
    {
        QWidget* shown = window.widgetFor(control);
        return shown->mapTo(&window, shown->rect().center());
    }

    SilentMci mci;
    SteadyClock clock;
    SequenceRandom random{{0.5}};
    QtToolkit qtToolkit;
    RecordingBoxes toolkit{qtToolkit};
    Form1 form{{mci, toolkit, random, clock}};
    QtWindow window{form};
};

} // namespace spindl::qt::test
