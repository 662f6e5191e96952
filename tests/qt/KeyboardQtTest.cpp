// The player from the keyboard and for a screen reader, in the real window:
// where the focus starts, the focus mark, a search held with a key, and the
// track cells as buttons with a Press action and their mark as checked.
#include "DriveFixture.h"

#include "device/ReplyReading.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>

namespace spindl::qt::test {
namespace {

class KeyboardQtTest : public QtDriveTest {
public:
    KeyboardQtTest() : QtDriveTest({"0:40", "0:30", "0:50"}) {}

    void activate()
    {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static void sendKey(QWidget* widget, QEvent::Type type, bool autoRepeat)
    {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        QApplication::sendEvent(widget, &event);
    }
};

// The first control of the tab order is the close-door button, closed with
// the door closed; the focus starts on the next, and not on the repeat
// button, where Space would start an A-B repeat.
TEST_F(KeyboardQtTest, TheFocusStartsOnTheFirstOpenControlOfTheTabOrder)
{
    start();
    activate();
    ASSERT_EQ(form.tabOrder().front(), &form.Command3);
    ASSERT_FALSE(form.Command3.enabled());
    EXPECT_EQ(QApplication::focusWidget(), window.widgetFor(form.Command4));
    EXPECT_NE(QApplication::focusWidget(), window.widgetFor(form.cmd_rep));
}

// The focus mark is two pixels of the window's yellow inside the bevel.
TEST_F(KeyboardQtTest, AFocusedButtonShowsAYellowMarkTwoPixelsWide)
{
    start();
    activate();
    QWidget* button = window.widgetFor(form.Command5);
    const auto yellowRows = [&] {
        const QImage image = button->grab().toImage();
        int rows = 0;
        for (int y = 0; y < image.height() / 2; ++y)
            if (image.pixelColor(image.width() / 2, y) == QColor(255, 255, 0)) ++rows;
        return rows;
    };
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_GE(yellowRows(), 2);
    window.widgetFor(form.Command6)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(yellowRows(), 0) << "no mark without the focus";
}

// Holding Space on the forward search searches as holding the mouse does:
// the auto-repeat of the held key is ignored, the key's release ends the
// wait, and the drive jumps ahead by the seconds shown and plays on.
TEST_F(KeyboardQtTest, HoldingSpaceOnASearchButtonSearches)
{
    start();
    activate();
    ModalBoxCloser unexpectedBoxes;
    QTest::mouseClick(widget<QPushButton>(form.Command1), Qt::LeftButton);
    ASSERT_EQ(drive.mode(), "playing");
    QWidget* search = window.widgetFor(form.Command8);
    search->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(search->hasFocus());

    QString readOut;
    bool pressRunning = false;
    std::string modeWhileHeld;
    // The key repeats while held; then it comes up.
    QTimer::singleShot(200, &window, [&] {
        for (int repeat = 0; repeat < 5; ++repeat) {
            sendKey(search, QEvent::KeyRelease, true);
            sendKey(search, QEvent::KeyPress, true);
        }
    });
    QTimer::singleShot(450, &window, [&] {
        pressRunning = window.busy();
        modeWhileHeld = drive.mode();
        readOut = shownText(form.lblsf);
        sendKey(search, QEvent::KeyRelease, false);
    });
    // Only a guard against a hang.
    bool hung = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        hung = true;
        drive.mciSendString("stop cdaudio", nullptr, 0, 0);
    });
    guard.start(10000);
    sendKey(search, QEvent::KeyPress, false);
    guard.stop();

    ASSERT_FALSE(hung) << "the key's release did not end the wait";
    EXPECT_TRUE(pressRunning);
    EXPECT_EQ(modeWhileHeld, "playing");
    const QString prefix = QStringLiteral("Forward Search (Seconds): ");
    ASSERT_TRUE(readOut.startsWith(prefix)) << readOut.toStdString();
    EXPECT_GE(readOut.mid(prefix.size()).toInt(), 1);
    EXPECT_EQ(std::count_if(recorder.calls().begin(), recorder.calls().end(),
                            [](const RecordingMci::Call& c) { return c.command == "stop cdaudio"; }),
              1)
        << "one release, whatever the auto-repeat";
    EXPECT_LT(find("seek cdaudio to 01:", 0, true), recorder.calls().size());
    EXPECT_EQ(drive.mode(), "playing");
    EXPECT_EQ(shownText(form.lblds), QStringLiteral("Disk Status: Playing"));
    EXPECT_FALSE(widget<QPushButton>(form.Command8)->isDown());
    EXPECT_EQ(unexpectedBoxes.closed, std::vector<std::string>{});
}

// A key held down on a control clicks it once, however many presses the
// repeat sends without a release between (the X server's detectable
// auto-repeat marks none of them), and a press that goes on after the key
// went down elsewhere clicks nothing.
TEST_F(KeyboardQtTest, AKeyHeldDownClicksOnceWhateverItsPressesSay)
{
    start();
    activate();
    int clicks = 0;
    form.Command10.onClick = [&] { ++clicks; };
    form.lbl1[1].onClick = [&] { ++clicks; };
    QWindow* handle = window.windowHandle();
    const struct {
        const char* name;
        Control* focused;
        Qt::Key key;
    } cases[] = {
        {"Return on a button", &form.Command10, Qt::Key_Return},
        {"Space on a cell", &form.Picture1[1], Qt::Key_Space},
        {"Return on a cell", &form.Picture1[1], Qt::Key_Return},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        window.widgetFor(*row.focused)->setFocus(Qt::TabFocusReason);
        clicks = 0;
        for (int press = 0; press < 4; ++press) QTest::keyPress(handle, row.key);
        QTest::keyRelease(handle, row.key);
        EXPECT_EQ(clicks, 1);
        QTest::keyPress(handle, row.key);
        QTest::keyRelease(handle, row.key);
        EXPECT_EQ(clicks, 2) << "a new press after the release clicks again";
    }

    // Held on the next control when the focus moves there: no click of its own.
    window.widgetFor(form.Command10)->setFocus(Qt::TabFocusReason);
    clicks = 0;
    QTest::keyPress(handle, Qt::Key_Return);
    window.widgetFor(form.Picture1[1])->setFocus(Qt::TabFocusReason);
    QTest::keyPress(handle, Qt::Key_Return);
    QTest::keyRelease(handle, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);

    // Held back by a wait, the presses still know which of them repeat.
    window.widgetFor(form.Command10)->setFocus(Qt::TabFocusReason);
    clicks = 0;
    QTimer::singleShot(20, &window, [&] {
        for (int press = 0; press < 4; ++press) QTest::keyPress(handle, Qt::Key_Return);
        QTest::keyRelease(handle, Qt::Key_Return);
    });
    toolkit.waitWithoutInput(Milliseconds(200));
    EXPECT_EQ(clicks, 0) << "held during the wait";
    toolkit.doEvents();
    EXPECT_EQ(clicks, 1);
}

// Each shown cell is a button for a screen reader; its Press clicks the
// cell, which marks it, and the mark is its checked state.
TEST_F(KeyboardQtTest, EachTrackCellIsAButtonWithPressAndItsMarkAsChecked)
{
    start();
    for (int cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(window.widgetFor(form.Picture1[cell]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Track %1").arg(cell + 1));
        EXPECT_TRUE(button->state().checkable);
        QAccessibleActionInterface* actions = button->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(drive.currentTrack(), cell + 1) << "the press went to the cell";
        for (int other = 0; other < 3; ++other) {
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(window.widgetFor(form.Picture1[other]));
            EXPECT_EQ(static_cast<bool>(shown->state().checked), other == cell) << "cell " << other;
        }
    }
}

} // namespace
} // namespace spindl::qt::test
