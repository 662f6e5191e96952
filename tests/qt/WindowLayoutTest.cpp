// The window on screen: frame, size, places, stacking, symbols and fonts.
#include "QtFixture.h"

#include "bindings/qt/CaptionFit.h"
#include "bindings/qt/Captions.h"
#include "bindings/qt/DiscIcon.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QRawFont>
#include <QSet>

namespace spindl::qt::test {
namespace {

using WindowLayoutTest = QtWindowTest;

// Reads the finished window's properties instead of a screenshot, so each line pins one setting
// the binding has to make on the top-level widget.
TEST_F(WindowLayoutTest, FixedFrameWithTitleAndCloseButtonOnly)
{
    EXPECT_EQ(window.windowTitle(), "Spindle 2");
    EXPECT_EQ(window.size(), QSize(377, 240));
    // A minimum equal to the maximum is what keeps the user from resizing the window; changing the
    // size means changing all three values together.
    EXPECT_EQ(window.minimumSize(), QSize(377, 240));
    EXPECT_EQ(window.maximumSize(), QSize(377, 240));
    // geometry() leaves out the window manager's frame, so this is the corner of the client area,
    // whatever the thickness of the title bar.
    EXPECT_EQ(window.geometry().topLeft(), QPoint(103, 121));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(64, 0, 0));
    // The disc, which the boxes show too.
    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)) && iconSizes.contains(QSize(16, 16)));
    // Equal cache keys mean that both icons share the same data; an icon drawn a second time would
    // look alike and still fail here.
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), window.windowIcon().cacheKey());
}

// Compares the geometry of real widgets with pixels worked out beforehand. At 15 twips to a pixel,
// 203 twips make 13.53 and 210 make 14, hence the same 14. The cells stand 18 pixels apart: cell
// 19 starts at 10 + 19 * 18 = 352, and cell 20 begins the second row at 10 again.
TEST_F(WindowLayoutTest, ControlsSitAtTheirTwipsInPixels)
{
    struct Case {
        Control* control;
        // Relative to the parent widget, not to the window: the labels of cells 0 and 29 have the
        // same rectangle because each lies in a box of its own.
        QRect pixels;
    };
    const Case cases[] = {
        {&form.Command4, {1, 151, 183, 20}},
        {&form.Command3, {184, 151, 192, 20}},
        {&form.Command5, {1, 171, 33, 40}},
        {&form.Command1, {127, 171, 122, 40}},
        {&form.Command10, {342, 171, 34, 40}},
        // The mode row ends at the bottom of the client area.
        {&form.cmd_rep, {1, 211, 84, 29}},
        {&form.cmd_prog, {264, 211, 112, 29}},
        {&form.Shape22, {2, 6, 373, 141}},
        {&form.Label7, {15, 10, 121, 16}},
        {&form.lblds, {16, 65, 166, 17}},
        // Cells: 203 and 210 twips high both round to 14 pixels.
        {&form.Picture1[0], {10, 86, 14, 14}},
        {&form.Picture1[1], {28, 86, 14, 14}},
        {&form.Picture1[19], {352, 86, 14, 14}},
        {&form.Picture1[20], {10, 104, 14, 14}},
        {&form.Picture1[29], {172, 104, 14, 14}},
        // A cell's label inside the box's one-pixel frame.
        {&form.lbl1[0], {1, 1, 12, 12}},
        {&form.lbl1[29], {1, 1, 12, 12}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.control->name());
        EXPECT_EQ(window.widgetFor(*row.control)->geometry(), row.pixels);
    }
    // The label has to be a child of its box, or the small offsets above would put it in the
    // window's corner; as a child it also moves and hides with the box.
    EXPECT_EQ(window.widgetFor(form.lbl1[7])->parentWidget(), window.widgetFor(form.Picture1[7]));
}

// Asks childAt() which widget is topmost at points where controls overlap, which is also the one
// that a mouse event there would reach.
TEST_F(WindowLayoutTest, EarlierControlsLieInFront)
{
    // childAt() passes over hidden widgets, so all the overlapping labels must be visible for
    // their order to count.
    for (Label* label : {&form.lbl_rep, &form.lbl_prog, &form.lbl_shuf, &form.lbl_rand, &form.lblds, &form.lbldoor,
                         &form.lblsr, &form.lblsf})
        label->setVisible(true);
    struct Case {
        const char* where;
        QPoint point;
        Control* front;
    };
    // Each point lies where the controls named really overlap. The stop button, for one, starts at
    // x 1 and is 33 wide, so its last column is 33, which is also the first column of Command11.
    const Case cases[] = {
        {"door line over status line", {100, 70}, &form.lbldoor},
        {"reverse over forward read-out", {50, 50}, &form.lblsr},
        {"repeat over the other indicators", {330, 135}, &form.lbl_rep},
        // Neighbouring transport buttons share one pixel column.
        {"first track over stop", {33, 190}, &form.Command11},
        {"mute over pause", {342, 190}, &form.Command10},
        {"reverse search over previous", {95, 190}, &form.Command9},
        // The display frame lies in front of the labels but takes no mouse.
        {"a label inside the frame", {60, 18}, &form.Label7},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.where);
        EXPECT_EQ(window.childAt(row.point), window.widgetFor(*row.front));
    }
    // The point is on the left edge of Shape22, which starts at x 2. No child takes the mouse
    // there, so it falls to the window itself.
    EXPECT_EQ(window.childAt(2, 100), nullptr) << "the frame's outline lets the mouse through";

    // With the front indicator gone, the same point must find the next one, which shows that the
    // labels are stacked and a hidden one blocks nothing.
    form.lbl_rep.setVisible(false);
    EXPECT_EQ(window.childAt(330, 135), window.widgetFor(form.lbl_prog));
}

// Walks Qt's focus chain once round and compares the names met with the model's own tab order.
TEST_F(WindowLayoutTest, TabOrderFollowsTheWindow)
{
    std::vector<std::string> expected;
    for (Control* control : form.tabOrder()) expected.push_back(control->name());

    std::vector<std::string> chain;
    // The chain is a ring without a beginning, so the walk has to start where the model's order
    // does.
    QWidget* first = window.widgetFor(form.Command3);
    QWidget* at = first;
    do {
        // The ring holds every widget of the window, labels and boxes included, so those the Tab
        // key skips are filtered out. The policy is asked, not the enabled state, so a disabled
        // button still counts.
        if (at->focusPolicy() & Qt::TabFocus) chain.push_back(at->objectName().toStdString());
        // The size limit ends the walk after one surplus name, should the ring not come back to
        // its start; that name is enough to make the comparison fail.
        at = at->nextInFocusChain();
    } while (at != first && chain.size() <= expected.size());
    EXPECT_EQ(chain, expected);
}

TEST_F(WindowLayoutTest, SymbolButtonsShowTheirRoleInGlyphsTheFaceHas)
{
    const std::vector<CommandButton*> symbols{&form.Command5, &form.Command11, &form.Command7, &form.Command9,
                                              &form.Command1, &form.Command8,  &form.Command6, &form.Command2};
    QSet<QString> shown;
    for (CommandButton* model : symbols) {
        SCOPED_TRACE(model->name());
        auto* button = widget<QPushButton>(*model);
        const QString text = button->text();
        ASSERT_FALSE(text.isEmpty());
        // The text on screen must differ from the model's caption: the binding puts a symbol in
        // its place and leaves the model alone.
        EXPECT_NE(text, fromLatin1(model->caption()));
        shown.insert(text);

        // QFontInfo tells which family was really matched, whereas the font itself would only
        // repeat the one asked for.
        EXPECT_EQ(QFontInfo(button->font()).family(), symbolFamily);
        // A raw font is a single physical face, so a glyph that Qt would borrow from a fallback
        // font does not count as present.
        const QRawFont face = QRawFont::fromFont(button->font());
        ASSERT_TRUE(face.isValid());
        EXPECT_EQ(face.familyName(), symbolFamily);
        // UCS-4 gives whole code points; in UTF-16 a symbol above U+FFFF would be tested as two
        // surrogate halves.
        for (char32_t symbol : text.toUcs4()) {
            EXPECT_TRUE(face.supportsCharacter(symbol)) << "U+" << std::hex << unsigned(symbol);
            // The media-control block that stock faces lack.
            EXPECT_FALSE(symbol >= 0x23E9 && symbol <= 0x23FA) << "U+" << std::hex << unsigned(symbol);
        }
    }
    // The set drops duplicates, so two buttons with the same symbol would leave it smaller than
    // the list.
    EXPECT_EQ(shown.size(), qsizetype(symbols.size())) << "each role has its own symbol";
}

// Captions at creation and the longest ones handlers write fit their
// controls in the faces the fonts fall back to, and every glyph is there.
TEST_F(WindowLayoutTest, CaptionsFitTheirControls)
{
    struct Case {
        CaptionedControl* control;
        const char* caption; // null: the creation caption
    };
    std::vector<Case> cases{
        {&form.Label7, "Total Tracks:   30"},
        {&form.Label2, "Current Selection:   30"},
        {&form.Label3, "CD Length:   74:59"},
        {&form.Label6, "Time Remaining:   59:59"},
        {&form.lblsl4, "59:59"},
        {&form.lblet5, "59:59"},
        {&form.lblds, "Disk Status: Muted (Playing)"},
        {&form.lblds, "Disk Status: Shuffling Tracks"},
        {&form.lbldoor, "Scanning Disk..."},
        {&form.lblsf, "Forward Search (Seconds): 999"},
        {&form.lblsr, "Reverse Search (Seconds): 999"},
        {&form.cmd_rep, "Stop Repeating"},
        {&form.cmd_prog, "End Program"},
    };
    // The cast leaves out controls that carry no caption and so have nothing to measure.
    for (Control* control : form.controls())
        if (auto* captioned = dynamic_cast<CaptionedControl*>(control)) cases.push_back({captioned, nullptr});

    for (const Case& row : cases) {
        if (row.caption != nullptr) row.control->setCaption(row.caption);
        SCOPED_TRACE(row.control->name() + ": " + row.control->caption());
        QWidget* shown = window.widgetFor(*row.control);
        // The text comes from the widget, since a symbol button shows something other than its
        // model's caption.
        const QString text = row.control->kind() == ControlKind::Label ? qobject_cast<QLabel*>(shown)->text()
                                                                       : qobject_cast<QPushButton*>(shown)->text();
        const QFontMetricsF metrics(shown->font());
        // Buttons keep a little room for their bevel.
        const int room = row.control->kind() == ControlKind::Label ? shown->width() : shown->width() - 4;
        // A caption too wide for its control is drawn narrower by this factor; without the
        // property it is drawn as it is. A text 180 pixels wide at a factor of 0.9 counts as 162
        // and fits the 166 of the status line.
        const QVariant scale = shown->property(captionScaleProperty);
        const qreal across = scale.isValid() ? scale.toReal() : 1.0;
        // On symbol buttons the factor shrinks the height as well; elsewhere it only narrows the
        // text, so the full ascent has to fit.
        const bool shrunk = row.control->kind() == ControlKind::CommandButton && isSymbolFont(row.control->font());
        // Rounding lets an excess of less than half a pixel pass: 166.4 still fits 166.
        EXPECT_LE(qRound(metrics.horizontalAdvance(text) * across), room);
        EXPECT_LE(metrics.ascent() * (shrunk ? across : 1.0), shown->height());
        const QRawFont face = QRawFont::fromFont(shown->font());
        for (char32_t character : text.toUcs4())
            EXPECT_TRUE(face.supportsCharacter(character)) << "U+" << std::hex << unsigned(character);
    }
}

// Screen readers name each button by its role or caption and each cell by
// its track; the transport buttons carry their role as a tooltip too.
TEST_F(WindowLayoutTest, ButtonsAndCellsSayWhatTheyAre)
{
    struct Case {
        Control* control;
        const char* name;
        bool tooltip;
    };
    const Case cases[] = {
        {&form.Command5, "Stop", true},           {&form.Command11, "First track", true},
        {&form.Command7, "Previous track", true}, {&form.Command9, "Reverse search (hold)", true},
        {&form.Command1, "Play", true},           {&form.Command8, "Forward search (hold)", true},
        {&form.Command6, "Next track", true},     {&form.Command2, "Pause", true},
        {&form.Command10, "Mute", true},          {&form.Command3, "Close CD Door", false},
        {&form.Command4, "Open CD Door", false},  {&form.cmd_rand, "Random", false},
        {&form.Picture1[0], "Track 1", false},    {&form.Picture1[4], "Track 5", false},
        {&form.Picture1[29], "Track 30", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.control->name());
        QWidget* shown = window.widgetFor(*row.control);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(shown);
        // The interface is null for an object without accessibility support, so the test stops
        // here before using it. Qt owns the interface; it is not deleted.
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), row.name);
        // Controls without a role tooltip must have none at all, not merely a different one.
        EXPECT_EQ(shown->toolTip(), row.tooltip ? row.name : "");
    }

    form.cmd_rep.setCaption("Stop Repeating");
    EXPECT_EQ(window.widgetFor(form.cmd_rep)->accessibleName(), "Stop Repeating") << "the name follows the caption";
}

// Fitting measures a text once per control and nothing for a text the
// control already shows; a read-out whose figures change keeps its face, so
// no font is loaded while it counts.
TEST_F(WindowLayoutTest, CaptionsAreMeasuredOncePerText)
{
    // A copy, so later fitting cannot move the baseline. The totals are not tied to this window,
    // so only differences from it mean anything.
    const FittingCounts start = fittingCounts();
    form.lblet5.setForeColor(colors::red);
    form.cmd_rep.setEnabled(false);
    EXPECT_EQ(fittingCounts().measurements, start.measurements) << "a change that keeps the caption";

    // Going back to an earlier text must cost nothing either: remembering just the last one would
    // measure all five read-outs, since each differs from the one before.
    for (const char* caption : {"01:02", "03:04", "01:02", "03:04", "01:02"}) form.lblet5.setCaption(caption);
    for (const char* caption : {"Stop Repeating", "Start Repeat", "Stop Repeating"}) form.cmd_rep.setCaption(caption);
    EXPECT_EQ(fittingCounts().measurements, start.measurements + 3) << "two new read-outs, one new button caption";

    struct Case {
        Label* readOut;
        const char* prefix;
    };
    const Case readOuts[] = {{&form.lblet5, ""}, {&form.lblsl4, ""}, {&form.Label6, "Time Remaining:   "}};
    // Taken afresh, so that faces loaded for the captions above are not held against the counting
    // below.
    const std::uint64_t faces = fittingCounts().faces;
    for (const Case& row : readOuts) {
        // A step of 97 seconds changes minutes and seconds at once: 0 gives 00:00, 97 gives 01:37,
        // and the last, 3589, gives 59:49. That makes 38 captions for each read-out.
        for (int seconds = 0; seconds < 3600; seconds += 97) {
            const std::string figures = (seconds / 60 < 10 ? "0" : "") + std::to_string(seconds / 60) + ":" +
                                        (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
            row.readOut->setCaption(row.prefix + figures);
        }
    }
    EXPECT_EQ(fittingCounts().faces, faces);
}

TEST(DiscIcon, ADiscWithAHoleAtBothSizes)
{
    const QIcon icon = discIcon();
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        // Looks at single pixels of the drawn image. For size 16 they are (0, 0), (8, 8) and (8,
        // 3); for size 32 they are (0, 0), (16, 16) and (16, 5). The last of each lies straight
        // above the hole, near the upper rim.
        const QImage image = discImage(size);
        const int middle = size / 2;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corner outside the disc";
        EXPECT_EQ(qAlpha(image.pixel(middle, middle)), 0) << "the centre hole";
        EXPECT_EQ(qAlpha(image.pixel(middle, size / 8 + 1)), 255) << "the playing surface";
    }
}

} // namespace
} // namespace spindl::qt::test
