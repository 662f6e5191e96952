// A click made while a wait holds the window's input is taken once the wait
// lets it through, on the control it was made on, even when the pointer has
// moved on meanwhile: the real window, real time, the virtual drive.
#include "DriveFixture.h"

#include "ui/Captions.h"

namespace spindl::qt::test {
namespace {

class HeldInputTest : public QtDriveTest {
public:
    HeldInputTest() : QtDriveTest({"0:40", "0:30"}) {}

    // Press and release on `control` through the window system, then the
    // pointer moves on to `away`, all while the window holds its input.
    void clickThenMoveAway(const Control& control, const Control& away)
    {
        QWindow* handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, centreOf(control));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, centreOf(control));
        QTest::mouseMove(handle, centreOf(away));
        QTest::mouseMove(handle, centreOf(away) + QPoint(3, 1));
    }

    // Only a guard against a hang: `rescue` runs should the test not be
    // over in 20 s.
    void guardWith(std::function<void()> rescue)
    {
        guard_.setSingleShot(true);
        QObject::connect(&guard_, &QTimer::timeout, [this, rescue = std::move(rescue)] {
            hung = true;
            rescue();
        });
        guard_.start(20000);
    }

    bool hung = false;

private:
    QTimer guard_;
};

TEST_F(HeldInputTest, AClickDuringAnABPassEndsTheRepeatWhenThePassReachesB)
{
    start();
    ModalBoxCloser unexpectedBoxes;
    QTest::mouseClick(widget<QPushButton>(form.Command1), Qt::LeftButton);
    QTest::mouseClick(widget<QPushButton>(form.cmd_rep), Qt::LeftButton); // A
    clock.skip(Milliseconds(1500));                                       // B a second and a half on

    bool heldDuringThePass = false;
    QTimer::singleShot(300, &window, [&] {
        clickThenMoveAway(form.cmd_rep, form.Command10);
        heldDuringThePass = form.cmd_rep.caption() == captions::stopRepeating && drive.mode() == "playing";
    });
    guardWith([&] { form.cmd_rep.setCaption(captions::startRepeat); });
    QTest::mouseClick(widget<QPushButton>(form.cmd_rep), Qt::LeftButton); // B: the passes run in here

    ASSERT_FALSE(hung) << "the click made during the pass was lost";
    EXPECT_TRUE(heldDuringThePass) << "the click was held while the pass played";
    EXPECT_EQ(form.cmd_rep.caption(), captions::startRepeat);
    EXPECT_FALSE(form.lbl_rep.visible());
    // One pass from A to B, then the third click's play from A on.
    const std::size_t pass = find("play cdaudio from ", 0, true);
    const std::size_t fromA = find("play cdaudio from " + form.RepeatStart);
    ASSERT_LT(pass, fromA);
    EXPECT_EQ(recorder.calls()[pass].command, "play cdaudio from " + form.RepeatStart + " to " + form.RepeatEnd);
    EXPECT_EQ(find("play cdaudio from ", pass + 1, true), fromA) << "no second pass";
    EXPECT_EQ(find("set cdaudio audio all off"), recorder.calls().size()) << "nothing reached the button moved to";
    EXPECT_EQ(unexpectedBoxes.closed, std::vector<std::string>{});
}

TEST_F(HeldInputTest, PlayClickedWhileTheDoorSettlesPlaysOnceTheDoorHasClosed)
{
    start();
    ModalBoxCloser unexpectedBoxes;
    QTest::mouseClick(widget<QPushButton>(form.Command4), Qt::LeftButton);
    ASSERT_EQ(drive.mode(), "open");

    bool heldInTheWait = false;
    QTimer::singleShot(200, &window, [&] {
        clickThenMoveAway(form.Command1, form.cmd_shuf);
        heldInTheWait = drive.mode() == "not ready";
    });
    guardWith([] {});
    QTest::mouseClick(widget<QPushButton>(form.Command3), Qt::LeftButton); // the door wait runs in here
    ASSERT_EQ(drive.mode(), "stopped");
    EXPECT_TRUE(heldInTheWait) << "the click was made while the drive was still not ready";

    // The held click runs from the event loop once the close click has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drive.mode() == "playing" || hung; }, 20000));
    EXPECT_FALSE(hung);
    EXPECT_EQ(drive.mode(), "playing");
    EXPECT_EQ(shownText(form.lblds), QStringLiteral("Disk Status: Playing"));
    EXPECT_FALSE(form.ShuffleFlag) << "nothing reached the button moved to";
    EXPECT_EQ(unexpectedBoxes.closed, std::vector<std::string>{});
}

} // namespace
} // namespace spindl::qt::test
