// The toolkit's modal box: title, text with carriage returns as line
// breaks, one plain OK button, no icon, a title bar with only a close button
// and room for the whole title; it blocks until closed.
#include "QtFixture.h"

#include "bindings/qt/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace spindl::qt::test {
namespace {

struct SeenBox {
    bool found = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    int labels = 0;
    int buttons = 0;
    QString okText;
    bool okHasIcon = true;
    QWidget* parent = nullptr;
    QColor textColour;
    QSize size;
    bool fixedSize = false;
    Qt::WindowFlags flags;
    bool closed = false;
};

void clickOk(MessageBox& box)
{
    QTest::mouseClick(box.okButton(), Qt::LeftButton);
}

// Watches for the next modal box, notes what it shows and closes it, by
// default with its OK button, as a user would.
class BoxCloser {
public:
    // `whileOpen` runs once the box is up, before it is closed.
    explicit BoxCloser(std::function<void()> whileOpen = {}, std::function<void(MessageBox&)> close = clickOk)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, whileOpen = std::move(whileOpen), close = std::move(close)] {
            auto* box = dynamic_cast<MessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            timer_.stop();
            if (whileOpen) whileOpen();
            note(*box);
            close(*box);
            // Closing hides the box at once; one left open
            // is closed here, so the test goes on.
            seen.closed = !box->isVisible();
            if (!seen.closed) box->done(0);
        });
        timer_.start();
    }

    SeenBox seen;

private:
    void note(MessageBox& box)
    {
        seen.found = true;
        seen.title = box.windowTitle();
        seen.text = box.text();
        const QList<QLabel*> labels = box.findChildren<QLabel*>();
        seen.labels = static_cast<int>(labels.size());
        if (!labels.isEmpty()) seen.format = labels.front()->textFormat();
        seen.buttons = static_cast<int>(box.findChildren<QAbstractButton*>().size());
        seen.okText = box.okButton()->text();
        seen.okHasIcon = !box.okButton()->icon().isNull();
        seen.parent = box.parentWidget();
        seen.textColour = box.palette().color(QPalette::WindowText);
        seen.size = box.size();
        seen.fixedSize = box.minimumSize() == box.maximumSize();
        seen.flags = box.windowFlags();
    }

    QTimer timer_;
};

using MessageBoxTest = QtWindowTest;

TEST_F(MessageBoxTest, ShowsTitleTextAndOnePlainOkButton)
{
    struct Case {
        const char* title;
        const char* text;
        QString shown;
    };
    const Case cases[] = {
        {"Error", "Something is Wrong.", "Something is Wrong."},
        // Carriage returns separate lines; an empty line stays.
        {"EMail - spindl@example.org", "The buttons work.\r\rClick the track bar",
         "The buttons work.\n\nClick the track bar"},
        // 8-bit text is Latin-1; markup is shown as it is.
        {"Caf\xE9", "<b>Five bucks</b> \xA9", QString::fromUtf8("<b>Five bucks</b> \u00A9")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        BoxCloser closer;
        qtToolkit.messageBox(row.title, row.text);
        ASSERT_TRUE(closer.seen.found);
        EXPECT_EQ(closer.seen.title, QString::fromLatin1(row.title));
        EXPECT_EQ(closer.seen.text, row.shown);
        EXPECT_EQ(closer.seen.format, Qt::PlainText);
        EXPECT_EQ(closer.seen.labels, 1) << "the text and no icon";
        EXPECT_EQ(closer.seen.buttons, 1);
        EXPECT_EQ(closer.seen.okText, "OK");
        EXPECT_FALSE(closer.seen.okHasIcon);
        EXPECT_TRUE(closer.seen.closed);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(MessageBoxTest, KeysCloseTheBox)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"return", Qt::Key_Return, Qt::NoModifier},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"escape", Qt::Key_Escape, Qt::NoModifier},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        BoxCloser closer({}, [&row](MessageBox& box) {
            QWidget* focused = box.focusWidget();
            QTest::keyClick(focused != nullptr ? focused : &box, row.key, row.modifiers);
        });
        qtToolkit.messageBox("Error", "Something is Wrong.");
        EXPECT_TRUE(closer.seen.found);
        EXPECT_TRUE(closer.seen.closed);
    }
}

// The title bar offers only the close button, and the box leaves room for
// the whole title beside it: in the title font, bold as window managers
// draw titles, with room for the close button on each side of a centred
// title.
TEST_F(MessageBoxTest, TitleShowsInFullBesideOnlyACloseButton)
{
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    const char* titles[] = {"EMail - spindl@example.org", "A title much longer than any line of the text below it"};
    for (const char* text : titles) {
        SCOPED_TRACE(text);
        BoxCloser closer;
        qtToolkit.messageBox(text, "OK.");
        ASSERT_TRUE(closer.seen.found);
        EXPECT_GE(closer.seen.size.width(), title.horizontalAdvance(QString::fromLatin1(text)) + 4 * title.height());
        EXPECT_TRUE(closer.seen.fixedSize);
        const Qt::WindowFlags flags = closer.seen.flags;
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "the window manager adds no buttons of its own";
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    }
}

TEST_F(MessageBoxTest, BelongsToTheWindowOnlyOnceItIsShown)
{
    {
        BoxCloser closer;
        qtToolkit.messageBox("Error", "Something is Wrong.");
        EXPECT_EQ(closer.seen.parent, &window);
        // The window's own colours stay with the window: the text is readable.
        EXPECT_NE(closer.seen.textColour, window.palette().color(QPalette::WindowText));
    }
    window.hide();
    {
        BoxCloser closer;
        qtToolkit.messageBox("Error", "Something is Wrong.");
        EXPECT_TRUE(closer.seen.found);
        EXPECT_EQ(closer.seen.parent, nullptr);
    }
}

TEST_F(MessageBoxTest, WhileTheBoxIsOpenTheWindowTakesNoInput)
{
    int clicks = 0;
    form.Command1.onClick = [&] { ++clicks; };
    BoxCloser closer([&] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centreOf(form.Command1)); });
    qtToolkit.messageBox("Error", "Something is Wrong.");
    EXPECT_TRUE(closer.seen.found);
    EXPECT_EQ(clicks, 0);
}

TEST_F(MessageBoxTest, LettingEventsRunDeliversWhatIsPending)
{
    bool posted = false;
    QMetaObject::invokeMethod(
        &window, [&] { posted = true; }, Qt::QueuedConnection);
    qtToolkit.doEvents();
    EXPECT_TRUE(posted);

    bool timedOut = false;
    QTimer::singleShot(1, &window, [&] { timedOut = true; });
    qtToolkit.doEventsFor(Milliseconds(50));
    EXPECT_TRUE(timedOut);
}

} // namespace
} // namespace spindl::qt::test
