// Mouse and keyboard input on the real buttons reaches the models' event
// callbacks as the window defines them: a click is a left press and release
// on the button or the keyboard's activation; MouseDown and MouseUp come from
// any mouse button, and from the keyboard only on a search button.
#include "QtFixture.h"

#include <QTimer>

#include <functional>

namespace spindl::qt::test {
namespace {

using Log = std::vector<std::string>;

void recordEvents(CommandButton& button, Log& log)
{
    button.onMouseDown = [&log] { log.push_back("down"); };
    button.onMouseUp = [&log] { log.push_back("up"); };
    button.onClick = [&log] { log.push_back("click"); };
}

class ButtonEventsTest : public QtWindowTest {
public:
    // Mouse input either straight to the widget or through the window, which
    // finds the widget under the pointer and keeps the mouse grab.
    enum class Route { Widget, Window };

    void press(Route route, Control& control, Qt::MouseButton button)
    {
        if (route == Route::Widget)
            QTest::mousePress(window.widgetFor(control), button);
        else
            QTest::mousePress(window.windowHandle(), button, {}, centreOf(control));
    }

    // `offset` moves the release away from the button's centre.
    void release(Route route, Control& control, Qt::MouseButton button, QPoint offset = {})
    {
        QWidget* shown = window.widgetFor(control);
        if (route == Route::Widget)
            QTest::mouseRelease(shown, button, {}, shown->rect().center() + offset);
        else
            QTest::mouseRelease(window.windowHandle(), button, {}, centreOf(control) + offset);
    }
};

TEST_F(ButtonEventsTest, MouseButtonsAndKeysRunTheirCallbacks)
{
    // Far enough to leave any button of the transport row.
    const QPoint outside(0, -60);
    struct Case {
        const char* name;
        std::function<void(ButtonEventsTest&, Route, Control&)> input;
        Log expected;
    };
    const Case cases[] = {
        {"left click",
         [](ButtonEventsTest& t, Route r, Control& c) {
             t.press(r, c, Qt::LeftButton);
             t.release(r, c, Qt::LeftButton);
         },
         {"down", "up", "click"}},
        {"right click",
         [](ButtonEventsTest& t, Route r, Control& c) {
             t.press(r, c, Qt::RightButton);
             t.release(r, c, Qt::RightButton);
         },
         {"down", "up"}},
        {"middle click",
         [](ButtonEventsTest& t, Route r, Control& c) {
             t.press(r, c, Qt::MiddleButton);
             t.release(r, c, Qt::MiddleButton);
         },
         {"down", "up"}},
        {"left press released outside the button",
         [outside](ButtonEventsTest& t, Route r, Control& c) {
             t.press(r, c, Qt::LeftButton);
             t.release(r, c, Qt::LeftButton, outside);
         },
         {"down", "up"}},
        {"right press released outside the button",
         [outside](ButtonEventsTest& t, Route r, Control& c) {
             t.press(r, c, Qt::RightButton);
             t.release(r, c, Qt::RightButton, outside);
         },
         {"down", "up"}},
    };

    for (Route route : {Route::Widget, Route::Window}) {
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (route == Route::Widget ? " on the widget" : " through the window"));
            Log log;
            recordEvents(form.Command8, log);
            row.input(*this, route, form.Command8);
            EXPECT_EQ(log, row.expected);
            EXPECT_FALSE(widget<QPushButton>(form.Command8)->isDown());
        }
    }
}

// The window system makes the second press of a quick pair a double click;
// on a button it counts as another press, release and click.
TEST_F(ButtonEventsTest, ADoubleClickIsTwoClicks)
{
    Log log;
    recordEvents(form.Command4, log);
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, centreOf(form.Command4));
    EXPECT_EQ(log, (Log{"down", "up", "click", "down", "up", "click"}));
    EXPECT_FALSE(widget<QPushButton>(form.Command4)->isDown());
}

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
const Key clickKeys[] = {
    {"space", Qt::Key_Space, Qt::NoModifier},
    {"return", Qt::Key_Return, Qt::NoModifier},
    {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier},
};

TEST_F(ButtonEventsTest, KeyboardClicksButNeverPressesOrReleases)
{
    for (const Key& row : clickKeys) {
        SCOPED_TRACE(row.name);
        Log log;
        recordEvents(form.Command4, log);
        QWidget* button = window.widgetFor(form.Command4);
        button->setFocus();
        QTest::keyClick(button, row.key, row.modifiers);
        EXPECT_EQ(log, Log{"click"});
    }
    Log log;
    recordEvents(form.Command4, log);
    QTest::keyClick(window.widgetFor(form.Command4), Qt::Key_A);
    EXPECT_EQ(log, Log{}) << "other keys do not click";
}

// A key event as the window system sends it, auto-repeat marked or not.
void sendKey(QWidget* widget, QEvent::Type type, const Key& key, bool autoRepeat)
{
    QKeyEvent event(type, key.key, key.modifiers, QString(), autoRepeat);
    QApplication::sendEvent(widget, &event);
}

// The searches have no click handler: they are held from the keyboard as
// with the mouse, the press handler on the key going down, the release
// handler on it coming up; the auto-repeat a held key makes runs nothing,
// and other keys run nothing either.
TEST_F(ButtonEventsTest, KeysHoldTheSearchButtons)
{
    for (CommandButton* search : {&form.Command8, &form.Command9}) {
        ASSERT_TRUE(search->onMouseDown);
        ASSERT_FALSE(search->onClick);
        QWidget* button = window.widgetFor(*search);
        for (const Key& row : clickKeys) {
            SCOPED_TRACE(search->name() + ", " + row.name);
            Log log;
            search->onMouseDown = [&log] { log.push_back("down"); };
            search->onMouseUp = [&log] { log.push_back("up"); };
            button->setFocus();
            sendKey(button, QEvent::KeyPress, row, false);
            EXPECT_TRUE(widget<QPushButton>(*search)->isDown());
            for (int repeat = 0; repeat < 3; ++repeat) {
                sendKey(button, QEvent::KeyRelease, row, true);
                sendKey(button, QEvent::KeyPress, row, true);
            }
            EXPECT_EQ(log, Log{"down"});
            sendKey(button, QEvent::KeyRelease, row, false);
            EXPECT_EQ(log, (Log{"down", "up"}));
            EXPECT_FALSE(widget<QPushButton>(*search)->isDown());
        }
        Log log;
        search->onMouseDown = [&log] { log.push_back("down"); };
        search->onMouseUp = [&log] { log.push_back("up"); };
        QTest::keyClick(button, Qt::Key_A);
        EXPECT_EQ(log, Log{}) << "other keys hold nothing";
        // A held key whose button loses the focus lets go of it.
        sendKey(button, QEvent::KeyPress, clickKeys[0], false);
        window.widgetFor(form.Command5)->setFocus();
        EXPECT_EQ(log, (Log{"down", "up"}));
    }
}

TEST_F(ButtonEventsTest, DisabledOrHiddenButtonsTakeNoMouseInput)
{
    struct Case {
        const char* name;
        std::function<void(CommandButton&)> change;
    };
    const Case cases[] = {
        {"disabled", [](CommandButton& b) { b.setEnabled(false); }},
        {"hidden", [](CommandButton& b) { b.setVisible(false); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CommandButton& model = form.Command1;
        Log log;
        recordEvents(model, log);
        const QPoint centre = centreOf(model);
        row.change(model);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
        QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, centre);
        EXPECT_EQ(log, Log{});
        model.setEnabled(true);
        model.setVisible(true);
    }
}

// The search buttons' press callback waits for the release while letting
// events through: the release must reach it nested, and the button must not
// stay down afterwards.
TEST_F(ButtonEventsTest, ReleaseArrivesNestedInALongPressCallback)
{
    struct Case {
        const char* name;
        bool throughWindow;
        bool releaseOutside;
        bool nestedLoop; // doEventsFor (a nested event loop) or doEvents
        Log expected;
    };
    const Case cases[] = {
        {"on the widget, events run once per pass",
         false,
         false,
         false,
         {"down begins, button down", "up", "click", "down ends, button up"}},
        {"on the widget, nested event loop",
         false,
         false,
         true,
         {"down begins, button down", "up", "click", "down ends, button up"}},
        {"through the window", true, false, true, {"down begins, button down", "up", "click", "down ends, button up"}},
        {"through the window, released outside",
         true,
         true,
         true,
         {"down begins, button down", "up", "down ends, button up"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CommandButton& model = form.Command8;
        auto* button = widget<QPushButton>(model);
        const Route route = row.throughWindow ? Route::Window : Route::Widget;
        Log log;
        bool released = false;
        model.onMouseUp = [&] {
            log.push_back("up");
            released = true;
        };
        model.onClick = [&] { log.push_back("click"); };
        model.onMouseDown = [&] {
            log.push_back(button->isDown() ? "down begins, button down" : "down begins, button up");
            // The bound only guards against a hang.
            for (int pass = 0; !released && pass < 1000; ++pass) {
                if (row.nestedLoop)
                    qtToolkit.doEventsFor(Milliseconds(5));
                else
                    qtToolkit.doEvents();
            }
            log.push_back(button->isDown() ? "down ends, button down" : "down ends, button up");
        };

        // Scheduled before the press, delivered while its callback runs.
        QTimer::singleShot(
            0, &window, [&] { release(route, model, Qt::LeftButton, row.releaseOutside ? QPoint(0, -60) : QPoint()); });
        press(route, model, Qt::LeftButton);

        EXPECT_EQ(log, row.expected);
        EXPECT_FALSE(button->isDown());
        EXPECT_FALSE(window.busy());
    }
}

TEST_F(ButtonEventsTest, ClosingTheWindowInsideAHandlerEndsTheProgram)
{
    int ended = 0;
    window.setEndWhileBusy([&] { ++ended; });

    form.cmd_rep.onClick = [&] { window.close(); };
    QTest::mouseClick(widget<QPushButton>(form.cmd_rep), Qt::LeftButton);
    EXPECT_EQ(ended, 1);

    // With no handler running the window only closes.
    window.show();
    window.close();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace spindl::qt::test
