// A click queued from outside the window (the media controls) is a click
// from the keyboard: the click handler alone, run from the window's event
// queue in order, nested in a handler that lets events through, and nothing
// on a button that takes no click.
#include "QtFixture.h"

#include "DriveFixture.h"

namespace spindl::qt::test {
namespace {

using Log = std::vector<std::string>;

class QueuedClickTest : public QtWindowTest {
public:
    void record(CommandButton& button, const std::string& name)
    {
        button.onMouseDown = [this, name] { log.push_back(name + " down"); };
        button.onMouseUp = [this, name] { log.push_back(name + " up"); };
        button.onClick = [this, name] { log.push_back(name + (window.busy() ? " click, busy" : " click, idle")); };
    }

    // Handles the events queued so far.
    static void deliver() { QCoreApplication::processEvents(); }

    Log log;
};

TEST_F(QueuedClickTest, RunsTheClickHandlerAloneFromTheQueueInOrder)
{
    record(form.Command1, "play");
    record(form.Command2, "pause");
    window.queueKeyboardClick(form.Command1);
    window.queueKeyboardClick(form.Command2);
    window.queueKeyboardClick(form.Command1);
    EXPECT_EQ(log, Log{}) << "nothing runs before the window handles its events";
    deliver();
    EXPECT_EQ(log, (Log{"play click, busy", "pause click, busy", "play click, busy"}));
    EXPECT_FALSE(window.busy());
}

TEST_F(QueuedClickTest, AButtonThatTakesNoClickPassesItToTheOtherOrDropsIt)
{
    record(form.Command1, "play");
    record(form.Command2, "pause");
    struct Case {
        const char* name;
        bool pauseEnabled, pauseVisible, playEnabled;
        Log expected;
    };
    const Case cases[] = {
        {"pause open", true, true, true, {"pause click, busy"}},
        {"pause disabled", false, true, true, {"play click, busy"}},
        {"pause hidden", true, false, true, {"play click, busy"}},
        {"both disabled", false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.Command2.setEnabled(c.pauseEnabled);
        form.Command2.setVisible(c.pauseVisible);
        form.Command1.setEnabled(c.playEnabled);
        log.clear();
        window.queueKeyboardClick(form.Command2, &form.Command1);
        window.queueKeyboardClick(form.Command2);
        deliver();
        Log expected = c.expected;
        if (c.pauseEnabled && c.pauseVisible) expected.push_back("pause click, busy");
        EXPECT_EQ(log, expected);
    }
}

// The clicks are delivered where the window would deliver a click: inside a
// handler that lets events through, and not while a modal box holds input.
TEST_F(QueuedClickTest, RunsNestedWhereEventsAreLetThroughAndNotUnderAModalBox)
{
    record(form.Command2, "pause");
    form.Command1.onClick = [&] {
        log.push_back("play starts");
        window.queueKeyboardClick(form.Command2);
        toolkit.doEvents();
        log.push_back("play ends");
    };
    window.queueKeyboardClick(form.Command1);
    deliver();
    EXPECT_EQ(log, (Log{"play starts", "pause click, busy", "play ends"}));

    log.clear();
    form.Command1.onClick = [&] {
        window.queueKeyboardClick(form.Command2);
        ModalBoxCloser closer;
        qtToolkit.messageBox("Error", "Something is Wrong.");
        log.push_back("box closed");
    };
    window.queueKeyboardClick(form.Command1);
    deliver();
    deliver();
    EXPECT_EQ(log, Log{"box closed"}) << "a click under the box is dropped, as on screen";
}

} // namespace
} // namespace spindl::qt::test
