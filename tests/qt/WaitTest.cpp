// A handler that waits without input keeps the window alive: it repaints and
// a close ends the program, while the input the window gives itself waits
// with the user's for the handler to let it through. That a click and a tick
// are held is the toolkit contract, tested on both bindings in tests/bindings.
#include "QtFixture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace spindl::qt::test {
namespace {

// Counts the paints of one widget.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

using WaitTest = QtWindowTest;

TEST_F(WaitTest, AWaitRepaintsAndEndsOnACloseButRunsNoInput)
{
    int ended = 0;
    window.setEndWhileBusy([&] { ++ended; });
    PaintCounter painted(window.widgetFor(form.lblds));
    bool postedRan = false;
    struct During {
        int paints = -1;
        bool postedRan = true;
        int ended = -1;
    } during;

    // Within the wait: a caption changes, the window queues input of its own,
    // then the window manager asks the window to close.
    form.cmd_rep.onClick = [&] {
        const int paintsBefore = painted.paints;
        QTimer::singleShot(20, &window, [&] { form.lblds.setCaption("Changed during the wait"); });
        QTimer::singleShot(40, &window, [&] { window.postInput([&] { postedRan = true; }); });
        QTimer::singleShot(80, &window, [&] { QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent); });
        // Long enough that all three fall within it on a slow machine too.
        qtToolkit.waitWithoutInput(Milliseconds(500));
        during = {painted.paints - paintsBefore, postedRan, ended};
    };
    QTest::mouseClick(widget<QPushButton>(form.cmd_rep), Qt::LeftButton);

    EXPECT_GE(during.paints, 1) << "the changed caption was painted during the wait";
    EXPECT_FALSE(during.postedRan);
    EXPECT_EQ(during.ended, 1) << "the close ended the program during the wait";
    // Once the handler has returned, the held input runs from the event loop.
    EXPECT_FALSE(postedRan);
    QCoreApplication::processEvents();
    EXPECT_TRUE(postedRan);
}

} // namespace
} // namespace spindl::qt::test
