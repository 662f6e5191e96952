// A left press and release on a track cell's label runs that cell's click.
#include "QtFixture.h"

#include <functional>

namespace spindl::qt::test {
namespace {

class LabelClickTest : public QtWindowTest {
public:
    LabelClickTest()
    {
        for (int i = 0; i < Form1::trackCells; ++i) {
            form.Picture1[i].setVisible(true);
            form.lbl1[i].setVisible(true);
            form.lbl1[i].onClick = [this, i] { clicked.push_back(i); };
        }
    }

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
        form.Picture1[12].setVisible(row.boxShown);
        form.lbl1[12].setVisible(row.labelShown);
        clicked.clear();
        clickAt(centre);
        EXPECT_EQ(clicked, std::vector<int>{});
    }
}

} // namespace
} // namespace spindl::qt::test
