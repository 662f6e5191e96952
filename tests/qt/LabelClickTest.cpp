// A left press and release on a track cell's label runs that cell's click,
// and so do Space, Return and Enter on a cell that has the focus.
#include "QtFixture.h"

#include <QImage>

#include <functional>

namespace spindl::qt::test {
namespace {

// Makes every track cell visible and turns its click into a log entry, so a test can compare the
// exact cells clicked, in order.
class LabelClickTest : public QtWindowTest {
public:
    LabelClickTest()
    {
        for (int i = 0; i < Form1::trackCells; ++i) {
            form.Picture1[i].setVisible(true);
            form.lbl1[i].setVisible(true);
            // Assigning onClick replaces any handler the form had, so a click here only records.
            // The index is captured by value because i is gone when the handler runs.
            form.lbl1[i].onClick = [this, i] { clicked.push_back(i); };
        }
    }

    // Sends the click to the window, not to a widget, so that Qt picks the target by position.
    // This is what lets a hidden or wrongly placed cell miss its click.
    void clickAt(QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window.windowHandle(), button, {}, point);
    }

    std::vector<int> clicked;
};

TEST_F(LabelClickTest, AClickOnACellRunsItsOwnClick)
{
    // Both rows, both ends of each.
    for (int cell : {0, 4, 9, 10, 19, 20, 29}) {
        SCOPED_TRACE(cell);
        clicked.clear();
        clickAt(centreOf(form.lbl1[cell]));
        // The whole log is compared: a click on cell 4 must give {4}, so a second run {4, 4} or a
        // neighbour's number fails.
        EXPECT_EQ(clicked, std::vector<int>{cell});
    }
}

TEST_F(LabelClickTest, OtherGesturesAreNoClick)
{
    const int cell = 4;
    const QPoint centre = centreOf(form.lbl1[cell]);
    struct Case {
        const char* name;
        std::function<void(LabelClickTest&)> input;
        std::vector<int> expected;
    };
    // The double click carries two presses and two releases but expects a single entry, unlike the
    // transport buttons, where it counts twice. The release beside the cell lands 30 pixels below
    // its centre.
    const Case cases[] = {
        {"right click", [centre](LabelClickTest& t) { t.clickAt(centre, Qt::RightButton); }, {}},
        {"middle click", [centre](LabelClickTest& t) { t.clickAt(centre, Qt::MiddleButton); }, {}},
        {"press on the cell, release beside it",
         [centre](LabelClickTest& t) {
             QTest::mousePress(t.window.windowHandle(), Qt::LeftButton, {}, centre);
             QTest::mouseRelease(t.window.windowHandle(), Qt::LeftButton, {}, centre + QPoint(0, 30));
         },
         {}},
        {"double click: one click",
         [centre](LabelClickTest& t) { QTest::mouseDClick(t.window.windowHandle(), Qt::LeftButton, {}, centre); },
         {cell}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        clicked.clear();
        row.input(*this);
        EXPECT_EQ(clicked, row.expected);
    }
}

TEST_F(LabelClickTest, HiddenCellsTakeNoClick)
{
    const QPoint centre = centreOf(form.lbl1[12]);
    struct Case {
        const char* name;
        bool boxShown;
        bool labelShown;
    };
    const Case cases[] = {
        {"box hidden", false, true},
        {"label hidden", true, false},
        {"both hidden", false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Both flags are set for each row, so nothing carries over from the row before.
        form.Picture1[12].setVisible(row.boxShown);
        form.lbl1[12].setVisible(row.labelShown);
        clicked.clear();
        clickAt(centre);
        EXPECT_EQ(clicked, std::vector<int>{});
    }
}

TEST_F(LabelClickTest, KeysOnAFocusedCellClickIt)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> expected;
    };
    const int cell = 6;
    const Case cases[] = {
        {"space", Qt::Key_Space, Qt::NoModifier, {cell}},
        {"return", Qt::Key_Return, Qt::NoModifier, {cell}},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, {cell}},
        {"a letter", Qt::Key_A, Qt::NoModifier, {}},
    };
    // The focus and the keys go to the box while the handler sits on its label: Space on
    // Picture1[6] must reach lbl1[6].onClick and log 6.
    QWidget* box = window.widgetFor(form.Picture1[cell]);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        clicked.clear();
        box->setFocus();
        QTest::keyClick(box, row.key, row.modifiers);
        EXPECT_EQ(clicked, row.expected);
    }

    // As with the mouse, a cell whose number is hidden takes no click.
    form.lbl1[cell].setVisible(false);
    clicked.clear();
    // The box is still shown and the key goes straight to it, so the empty log comes from the
    // hidden label alone.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(clicked, std::vector<int>{});
}

TEST_F(LabelClickTest, TheFocusedCellShowsAFocusMark)
{
    // A widget reports hasFocus only in the active window, so activation must be complete before
    // the focus checks.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* box = window.widgetFor(form.Picture1[4]);
    // Taken before the cell gets the focus, as the reference for both comparisons: the picture
    // must differ with the focus and match exactly once it has moved to the next cell.
    const QImage unfocused = box->grab().toImage();

    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_NE(box->grab().toImage(), unfocused);

    window.widgetFor(form.Picture1[5])->setFocus();
    EXPECT_EQ(box->grab().toImage(), unfocused) << "the mark goes with the focus";
}

} // namespace
} // namespace spindl::qt::test
