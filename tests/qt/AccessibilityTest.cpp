// The window as a screen reader sees it: read-outs named with their caption
// and value, a mode's button checked while its mode runs, and only the
// controls that show in the tree and in the tab order.
#include "DriveFixture.h"

#include <QAccessible>

#include <set>

namespace spindl::qt::test {
namespace {

class AccessibilityTest : public QtDriveTest {
public:
    AccessibilityTest() : QtDriveTest({"3:12", "0:30", "0:30"}) {}

    QAccessibleInterface* accessible(const Control& control)
    {
        return QAccessible::queryAccessibleInterface(window.widgetFor(control));
    }

    // The controls the window's accessible tree holds.
    std::set<const QWidget*> inTheTree()
    {
        std::set<const QWidget*> children;
        QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&window);
        for (int i = 0; i < top->childCount(); ++i) {
            QAccessibleInterface* child = top->child(i);
            EXPECT_EQ(top->indexOfChild(child), i);
            children.insert(qobject_cast<QWidget*>(child->object()));
        }
        return children;
    }
};

TEST_F(AccessibilityTest, EachReadOutIsNamedWithItsCaptionAndValue)
{
    start();
    form.Timer1_Timer(); // the refresh of the stopped disc at track 1
    const struct {
        const Control* control;
        QString name;
    } cases[] = {
        {&form.lblsl4, QStringLiteral("Length: 03:12")},         {&form.lblet5, QStringLiteral("Elapsed Time: 00:00")},
        {&form.Label6, QStringLiteral("Time Remaining: 03:12")}, {&form.Label7, QStringLiteral("Total Tracks: 3")},
        {&form.Label3, QStringLiteral("CD Length: 04:12")},      {&form.Label2, QStringLiteral("Current Selection: 1")},
        {&form.lblds, QStringLiteral("Disk Status: Stopped")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.control->name());
        EXPECT_EQ(accessible(*row.control)->text(QAccessible::Name), row.name);
    }
    form.lblet5.setCaption("01:07");
    EXPECT_EQ(accessible(form.lblet5)->text(QAccessible::Name), QStringLiteral("Elapsed Time: 01:07"))
        << "the name follows the value";
}

// Checked while the mode's indicator shows.
TEST_F(AccessibilityTest, AModesButtonIsCheckedWhileItsModeRuns)
{
    start();
    const CommandButton* modes[] = {&form.cmd_prog, &form.cmd_shuf, &form.cmd_rand, &form.cmd_rep};
    const auto checkedModes = [&] {
        std::vector<std::string> checked;
        for (const CommandButton* button : modes) {
            QAccessibleInterface* shown = accessible(*button);
            EXPECT_TRUE(shown->state().checkable) << button->name();
            EXPECT_EQ(shown->role(), QAccessible::Button);
            if (shown->state().checked) checked.push_back(button->name());
        }
        return checked;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(checkedModes(), Names{});
    EXPECT_FALSE(accessible(form.Command1)->state().checkable) << "a button without a mode";

    click(form.cmd_shuf);
    EXPECT_EQ(checkedModes(), Names{"cmd_shuf"});
    click(form.Command5);
    click(form.cmd_rand);
    EXPECT_EQ(checkedModes(), Names{"cmd_rand"});
    click(form.cmd_rep); // A marked: the repeat is set up
    EXPECT_EQ(checkedModes(), (Names{"cmd_rand", "cmd_rep"}));
    click(form.Command5); // stop ends every mode but the repeat
    EXPECT_EQ(checkedModes(), Names{"cmd_rep"});
    form.cmd_rep.setCaption("Stop Repeating");
    form.cmd_rep_Click(); // the third click, as a pass lets it through
    EXPECT_EQ(checkedModes(), Names{});
}

TEST_F(AccessibilityTest, HiddenControlsAreNeitherInTheTreeNorInTheTabOrder)
{
    start();
    const std::set<const QWidget*> tree = inTheTree();
    for (int cell = 0; cell < Form1::trackCells; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(tree.count(window.widgetFor(form.Picture1[cell])), cell < 3 ? 1u : 0u);
    }
    for (const Control* hidden : {&form.lbldoor, &form.lblsf, &form.lblsr, &form.lbl_rep})
        EXPECT_EQ(tree.count(window.widgetFor(*hidden)), 0u) << hidden->name();
    EXPECT_EQ(tree.count(window.widgetFor(form.lblds)), 1u);

    // Round the tab order twice: never a control that does not show.
    std::set<const QWidget*> focused;
    for (int tab = 0; tab < 2 * 30; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focused.insert(QApplication::focusWidget());
    }
    EXPECT_TRUE(focused.count(window.widgetFor(form.Picture1[2])));
    for (const QWidget* widget : focused) EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();

    // A cell hidden leaves the tree.
    form.SetTrackDisplay("2");
    EXPECT_EQ(inTheTree().count(window.widgetFor(form.Picture1[2])), 0u);
}

} // namespace
} // namespace spindl::qt::test
