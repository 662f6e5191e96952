// Each of the window's timer models drives a QTimer of its own. How the ticks
// then behave is the toolkit contract, tested on both bindings in
// tests/bindings.
#include "QtFixture.h"

#include <QTimer>

namespace spindl::qt::test {
namespace {

using TimerTest = QtWindowTest;

TEST_F(TimerTest, EachTimerModelStartsItsQtTimerAsTheModelIs)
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

        row.model->setEnabled(!row.activeAtCreation);
        EXPECT_EQ(timer->isActive(), !row.activeAtCreation);
        row.model->setEnabled(true);
        EXPECT_EQ(timer->interval(), row.interval) << "a whole interval from when it was enabled";
    }
}

} // namespace
} // namespace spindl::qt::test
