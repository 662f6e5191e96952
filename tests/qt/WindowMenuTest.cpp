// The window's menu opens on the right mouse button anywhere on the window,
// after that button's press and release have run their handlers, and on the
// Menu key and Shift+F10; its entries run what the player put in them.
#include "QtFixture.h"

#include "bindings/qt/WindowMenu.h"

#include <QApplication>
#include <QMenu>

namespace spindl::qt::test {
namespace {

class WindowMenuTest : public QtWindowTest {
public:
    WindowMenuTest()
    {
        menu.addEntry(QStringLiteral("Disc Titles\u2026"), [this] { ++chosen; });
    }

    // Whether the menu is up once the events due have run; closes it.
    bool menuOpened()
    {
        QApplication::processEvents();
        const bool open = QApplication::activePopupWidget() == &menu.menu();
        if (open) menu.menu().close();
        QApplication::processEvents();
        return open;
    }

    WindowMenu menu{window};
    int chosen = 0;
};

TEST_F(WindowMenuTest, TheRightButtonOpensItAnywhereOnTheWindowAfterTheControlsOwnHandlers)
{
    std::vector<std::string> log;
    form.Command8.onMouseDown = [&log] { log.push_back("down"); };
    form.Command8.onMouseUp = [&log] { log.push_back("up"); };
    form.lbl1[0].onClick = [&log] { log.push_back("cell click"); };
    form.Picture1[0].setVisible(true);
    form.lbl1[0].setVisible(true);

    const QPoint places[] = {centreOf(form.Command8), centreOf(form.lbl1[0]), QPoint(5, 5) /* the bare window */};
    for (const QPoint& place : places) {
        QTest::mousePress(window.windowHandle(), Qt::RightButton, {}, place);
        EXPECT_FALSE(menuOpened()) << "not on the press";
        QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, place);
        EXPECT_TRUE(menuOpened());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"})) << "the search button's handlers, no cell click";

    // The left button opens nothing.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menuOpened());
}

TEST_F(WindowMenuTest, TheMenuKeyAndShiftF10OpenItAndAnEntryRunsWhenChosen)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } keys[] = {{Qt::Key_Menu, Qt::NoModifier, true},
                {Qt::Key_F10, Qt::ShiftModifier, true},
                {Qt::Key_F10, Qt::NoModifier, false},
                {Qt::Key_Space, Qt::ShiftModifier, false}};
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        QTest::keyClick(window.windowHandle(), k.key, k.modifiers);
        EXPECT_EQ(menuOpened(), k.opens);
    }

    QTest::keyClick(window.windowHandle(), Qt::Key_Menu);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activePopupWidget(), &menu.menu());
    QTest::keyClick(&menu.menu(), Qt::Key_Down);
    QTest::keyClick(&menu.menu(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
} // namespace spindl::qt::test
