// The toolkit's modal box: title, text with carriage returns as line
// breaks, one OK button, no icon; it blocks until closed.
#include "QtFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace spindl::qt::test {
namespace {

struct SeenBox {
    bool found = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::Information;
    int buttons = 0;
    bool okButton = false;
    QWidget* parent = nullptr;
    QColor textColour;
};

// Watches for the next modal box, notes what it shows and closes it with its
// OK button, as a user would.
class BoxCloser {
public:
    // `whileOpen` runs once the box is up, before it is closed.
    explicit BoxCloser(std::function<void()> whileOpen = {})
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, whileOpen = std::move(whileOpen)] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            timer_.stop();
            if (whileOpen) whileOpen();
            seen.found = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.format = box->textFormat();
            seen.icon = box->icon();
            seen.buttons = static_cast<int>(box->buttons().size());
            seen.okButton = box->button(QMessageBox::Ok) != nullptr;
            seen.parent = box->parentWidget();
            seen.textColour = box->palette().color(QPalette::WindowText);
            if (seen.okButton)
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            else
                box->done(0);
        });
        timer_.start();
    }

    SeenBox seen;

private:
    QTimer timer_;
};

using MessageBoxTest = QtWindowTest;

TEST_F(MessageBoxTest, ShowsTitleTextAndOneOkButtonWithoutIcon)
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
        EXPECT_EQ(closer.seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(closer.seen.buttons, 1);
        EXPECT_TRUE(closer.seen.okButton);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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
