// Each timer model drives a QTimer of its own, and its ticks go through the
// window. How the ticks then fall due is the toolkit contract, tested on both
// bindings in tests/bindings.
#include "QtFixture.h"

#include <QTimer>

namespace spindl::qt::test {
namespace {

using TimerTest = QtWindowTest;

TEST_F(TimerTest, QtTimersFollowTheModels)
{
    struct Case {
        Timer* model;
        int interval;
        bool activeAtCreation;
    };
    const Case cases[] = {
        {&form.Timer1, 1000, true},
        {&form.Timer2, 2000, false},
        {&form.Timer3, 2000, false},
        {&form.ShuffleTimer, 2500, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.model->name());
        QTimer* timer = window.timerFor(*row.model);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->objectName().toStdString(), row.model->name());
        EXPECT_EQ(timer->isActive(), row.activeAtCreation);
        EXPECT_EQ(timer->interval(), row.interval);

        row.model->setEnabled(false);
        EXPECT_FALSE(timer->isActive());
        row.model->setEnabled(true);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), row.interval);

        // A restart begins the whole interval again.
        timer->start(50);
        row.model->restartInterval();
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), row.interval);
        EXPECT_GT(timer->remainingTime(), row.interval / 2);

        row.model->setEnabled(false);
        row.model->restartInterval();
        EXPECT_FALSE(timer->isActive()) << "a restart does not start a stopped timer";
    }
}

TEST_F(TimerTest, TicksGoThroughTheWindow)
{
    form.load(); // ticks are withheld until start-up has run
    EXPECT_EQ(toolkit.boxes.size(), 2u) << "the start-up boxes";

    int ticks = 0;
    form.Timer2.onTick = [&] { ++ticks; };
    form.Timer2.setEnabled(true);
    QTimer* timer = window.timerFor(form.Timer2);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    EXPECT_EQ(ticks, 1);

    // A disabled model's tick is not delivered even if Qt still sends one.
    form.Timer2.setEnabled(false);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    EXPECT_EQ(ticks, 1);
}

} // namespace
} // namespace spindl::qt::test
