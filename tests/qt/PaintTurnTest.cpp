// The window paints little while the disc plays: the read-outs that change
// show together once a second, at the end of each refresh tick, and what
// changes inside the display's frame does not paint the frame again.
#include "DriveFixture.h"

#include <QEvent>

namespace spindl::qt::test {
namespace {

// Counts one kind of event that reaches an object.
class EventCounter final : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

class PaintTurnTest : public QtDriveTest {
public:
    PaintTurnTest() : QtDriveTest({"3:00", "3:00"})
    {
        // Counted outside the window's own turn at the end of each tick.
        form.Timer1.onTick = [this, tick = form.Timer1.onTick] {
            tick();
            ++ticks;
        };
    }

    bool waitForTicks(int more)
    {
        const int until = ticks + more;
        return QTest::qWaitFor([&] { return ticks >= until; }, 20000);
    }

    int ticks = 0;
};

TEST_F(PaintTurnTest, ReadOutsThatChangeWhilePlayingWaitForTheRefreshTick)
{
    start();
    QTest::mouseClick(widget<QPushButton>(form.Command1), Qt::LeftButton);
    ASSERT_TRUE(waitForTicks(1));

    // Shown, a read-out takes its first caption at once; the next waits for
    // the next tick and then shows beside the tick's own labels.
    form.lblsf.setVisible(true);
    form.lblsf.setCaption("Forward Search (Seconds): 1");
    EXPECT_EQ(shownText(form.lblsf), QStringLiteral("Forward Search (Seconds): 1"));
    form.lblsf.setCaption("Forward Search (Seconds): 2");
    EXPECT_EQ(shownText(form.lblsf), QStringLiteral("Forward Search (Seconds): 1"));
    EXPECT_EQ(window.widgetFor(form.lblsf)->accessibleName(), QStringLiteral("Forward Search (Seconds): 2"))
        << "the name does not wait";
    ASSERT_TRUE(waitForTicks(1));
    EXPECT_EQ(shownText(form.lblsf), QStringLiteral("Forward Search (Seconds): 2"));
    EXPECT_EQ(shownText(form.lblet5), QString::fromStdString(form.lblet5.caption()));

    // Other controls show their changes at once.
    form.lblds.setCaption("Disk Status: Paused");
    EXPECT_EQ(shownText(form.lblds), QStringLiteral("Disk Status: Paused"));

    // With the refresh stopped, nothing waits.
    form.Timer1.setEnabled(false);
    form.lblsf.setCaption("Forward Search (Seconds): 3");
    EXPECT_EQ(shownText(form.lblsf), QStringLiteral("Forward Search (Seconds): 3"));
}

// A held search counts its seconds in passes of 100 ms; the window paints
// once for each refresh tick, not once more for each new second counted.
TEST_F(PaintTurnTest, AHeldSearchPaintsTheWindowOnceATick)
{
    start();
    ModalBoxCloser unexpectedBoxes;
    QTest::mouseClick(widget<QPushButton>(form.Command1), Qt::LeftButton);
    ASSERT_TRUE(waitForTicks(1));

    EventCounter readOutPaints(window.widgetFor(form.lblsf), QEvent::Paint);
    EventCounter windowSyncs(&window, QEvent::UpdateRequest);
    int ticksHeld = 0, syncsHeld = 0, readOutPaintsHeld = 0;
    auto* search = widget<QPushButton>(form.Command8);
    // The steady part of the hold: from the first tick in it to the fourth.
    int firstTick = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (firstTick < 0 && ticks > 0) {
            firstTick = ticks;
            windowSyncs.count = readOutPaints.count = 0;
        }
        if (firstTick >= 0 && ticks >= firstTick + 3 && search->isDown()) {
            ticksHeld = ticks - firstTick;
            syncsHeld = windowSyncs.count;
            readOutPaintsHeld = readOutPaints.count;
            QTest::mouseRelease(search, Qt::LeftButton);
        }
    });
    ticks = 0;
    watch.start(1);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { drive.mciSendString("stop cdaudio", nullptr, 0, 0); });
    guard.start(20000);
    QTest::mousePress(search, Qt::LeftButton);
    watch.stop();
    guard.stop();

    ASSERT_EQ(ticksHeld, 3) << "the hold was ended by the guard";
    // The tick the count began at may have its paint counted too.
    EXPECT_LE(syncsHeld, ticksHeld + 1) << "the window painted between the ticks";
    EXPECT_GE(readOutPaintsHeld, ticksHeld - 1) << "the read-out's new seconds were painted";
    EXPECT_LE(readOutPaintsHeld, ticksHeld + 1);
    EXPECT_EQ(unexpectedBoxes.closed, std::vector<std::string>{});
}

// The frame of the display is only its outline: a label inside it that
// changes does not paint it again.
TEST_F(PaintTurnTest, ALabelInsideTheFramePaintsNothingBeneathIt)
{
    start();
    EventCounter framePaints(window.widgetFor(form.Shape22), QEvent::Paint);
    EventCounter statusPaints(window.widgetFor(form.lblds), QEvent::Paint);
    form.lblds.setCaption("Disk Status: Playing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusPaints.count > 0; }, 20000));
    EXPECT_EQ(framePaints.count, 0);
}

} // namespace
} // namespace spindl::qt::test
