// What handlers set on the control models shows on the widgets.
#include "QtFixture.h"

#include "bindings/qt/Captions.h"

#include <QLabel>

#include <functional>

namespace spindl::qt::test {
namespace {

// Passing three channels leaves alpha at 255. `QColor` equality compares alpha too, so a widget
// colour with any transparency would not match the model's.
QColor qtColor(Rgb color)
{
    return QColor(color.red, color.green, color.blue);
}

using ModelSyncTest = QtWindowTest;

// Reads the state the fixture leaves once the window is on screen; no model is changed here.
TEST_F(ModelSyncTest, EveryWidgetStartsAsItsModel)
{
    for (Control* control : form.controls()) {
        SCOPED_TRACE(control->name());
        QWidget* shown = window.widgetFor(*control);
        // A timer has nothing to show, so null is the right answer for it, and the loop must move
        // on before the checks below dereference `shown`.
        if (control->kind() == ControlKind::Timer) {
            EXPECT_EQ(shown, nullptr);
            continue;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->objectName().toStdString(), control->name());
        // `isHidden()` is the widget's own flag. `isVisible()` would also be false for a visible
        // control inside a hidden container, and so disagree with its model.
        EXPECT_EQ(shown->isHidden(), !control->visible());
        if (auto* button = dynamic_cast<CommandButton*>(control)) {
            auto* push = qobject_cast<QPushButton*>(shown);
            ASSERT_NE(push, nullptr);
            EXPECT_EQ(push->isEnabled(), button->enabled());
            // For a button in a symbol font the widget's text is not required to equal the
            // caption.
            if (!isSymbolFont(button->font())) {
                EXPECT_EQ(push->text(), fromLatin1(button->caption()));
            }
        } else if (auto* label = dynamic_cast<Label*>(control)) {
            auto* text = qobject_cast<QLabel*>(shown);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), fromLatin1(label->caption()));
            EXPECT_EQ(text->palette().color(QPalette::WindowText), qtColor(label->foreColor()));
            EXPECT_EQ(text->palette().color(QPalette::Window), qtColor(label->backColor()));
            // The palette's Window colour alone paints nothing on a child widget; the fill flag is
            // what makes the back colour appear.
            EXPECT_TRUE(text->autoFillBackground());
            EXPECT_EQ(text->alignment(), Qt::AlignLeft | Qt::AlignTop);
            EXPECT_EQ(text->frameShape(), QFrame::NoFrame);
        }
    }
}

// The rows share one form and run in order, so changes pile up: cell 3, shown by one row, is the
// cell the colour rows mark later, while the box of cell 5 must stay untouched until its row.
TEST_F(ModelSyncTest, RunTimeChangesReachTheWidgets)
{
    struct Case {
        const char* name;
        std::function<void(Form1&)> change;
        std::function<bool(ModelSyncTest&)> shows;
    };
    const Case cases[] = {
        {"button caption", [](Form1& f) { f.cmd_rep.setCaption("Stop Repeating"); },
         [](ModelSyncTest& t) { return t.widget<QPushButton>(t.form.cmd_rep)->text() == "Stop Repeating"; }},
        {"label caption", [](Form1& f) { f.lblds.setCaption("Disk Status: Playing"); },
         [](ModelSyncTest& t) { return t.widget<QLabel>(t.form.lblds)->text() == "Disk Status: Playing"; }},
        {"Latin-1 caption", [](Form1& f) { f.Label2.setCaption("Current Selection:   \xE9"); },
         [](ModelSyncTest& t) {
             // The model holds the single byte E9 and the expected text is decoded from UTF-8;
             // both must end as the same one character.
             return t.widget<QLabel>(t.form.Label2)->text() == QString::fromUtf8("Current Selection:   \u00E9");
         }},
        {"label shown", [](Form1& f) { f.lbl_rep.setVisible(true); },
         [](ModelSyncTest& t) { return t.widget(t.form.lbl_rep)->isVisible(); }},
        {"label hidden", [](Form1& f) { f.lbl_prog.setVisible(false); },
         [](ModelSyncTest& t) { return !t.widget(t.form.lbl_prog)->isVisible(); }},
        {"cell shown with its box",
         [](Form1& f) {
             // Qt counts a child as visible only when its parents are too, so the box has to be
             // shown along with the label. The next row shows the label alone and expects it to
             // stay unseen.
             f.Picture1[3].setVisible(true);
             f.lbl1[3].setVisible(true);
         },
         [](ModelSyncTest& t) {
             return t.widget(t.form.Picture1[3])->isVisible() && t.widget(t.form.lbl1[3])->isVisible();
         }},
        {"cell label shown, box still hidden", [](Form1& f) { f.lbl1[5].setVisible(true); },
         [](ModelSyncTest& t) { return !t.widget(t.form.lbl1[5])->isVisible(); }},
        {"button disabled", [](Form1& f) { f.Command1.setEnabled(false); },
         [](ModelSyncTest& t) { return !t.widget(t.form.Command1)->isEnabled(); }},
        {"button enabled again",
         [](Form1& f) {
             // Disabling first makes the final state the result of a change, not just the state
             // the button started in.
             f.Command9.setEnabled(false);
             f.Command9.setEnabled(true);
         },
         [](ModelSyncTest& t) { return t.widget(t.form.Command9)->isEnabled(); }},
        {"button hidden", [](Form1& f) { f.cmd_shuf.setVisible(false); },
         [](ModelSyncTest& t) { return !t.widget(t.form.cmd_shuf)->isVisible(); }},
        {"cell marked red", [](Form1& f) { f.lbl1[3].setForeColor(colors::red); },
         [](ModelSyncTest& t) {
             return t.widget(t.form.lbl1[3])->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
         }},
        {"cell back to yellow",
         [](Form1& f) {
             // Passing through red proves that yellow replaces another colour.
             f.lbl1[3].setForeColor(colors::red);
             f.lbl1[3].setForeColor(colors::yellow);
         },
         [](ModelSyncTest& t) {
             return t.widget(t.form.lbl1[3])->palette().color(QPalette::WindowText) == QColor(255, 255, 0);
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // No events are processed between the change and the check, so the setter itself has to
        // update the widget before it returns.
        row.change(form);
        EXPECT_TRUE(row.shows(*this));
    }
}

// A self-sizing label takes its caption's size; the others keep theirs.
TEST_F(ModelSyncTest, SelfSizingLabelsFollowTheirCaption)
{
    struct Case {
        Label* label;
        const char* caption;
        bool selfSizing;
    };
    // The empty caption is the edge case: its advance is 0, so the expected size is 0 wide but
    // still one line high.
    const Case cases[] = {
        {&form.Label5, "Elapsed Time: (a longer caption)", true}, {&form.Label4, "L", true},
        {&form.lbl_cue, "C u e:  3 1 4 1 5 9 2 6", true},         {&form.lbl_cue, "", true},
        {&form.Label2, "Current Selection:   1", false},          {&form.lblds, "Disk Status: Muted (Playing)", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.caption);
        auto* label = widget<QLabel>(*row.label);
        // Copied before the caption changes, as the reference for both kinds of label: the top
        // left corner must stay put even when the size follows the text.
        const QRect before = label->geometry();
        row.label->setCaption(row.caption);
        EXPECT_EQ(label->pos(), before.topLeft());
        if (row.selfSizing) {
            // Measured with the widget's own font, so the expected size is exact, with no margin
            // around the text.
            const QFontMetrics metrics(label->font());
            EXPECT_EQ(label->size(), QSize(metrics.horizontalAdvance(row.caption), metrics.height()));
        } else {
            EXPECT_EQ(label->size(), before.size());
        }
    }
}

// The window does not hold on to the models once it is gone.
TEST(QtWindowLifetime, ModelsChangeSafelyAfterTheWindowIsGone)
{
    // Built by hand because the fixture keeps its window as long as its form. The services come
    // before the form that uses them, so they are destroyed after it.
    SilentMci mci;
    SteadyClock clock;
    SequenceRandom random{{0.5}};
    QtToolkit toolkit;
    Form1 form({mci, toolkit, random, clock});
    {
        QtWindow window(form);
    }
    // Each setter would reach a destroyed widget or timer if the window had left its hooks in the
    // models. The timer calls cover the interval restart as well as the enabled state.
    form.lblds.setCaption("Disk Status: Stopped");
    form.Command1.setEnabled(false);
    form.Timer2.setEnabled(true);
    form.Timer2.restartInterval();
    // Nothing is compared: getting here without a crash is the result.
    SUCCEED();
}

} // namespace
} // namespace spindl::qt::test
