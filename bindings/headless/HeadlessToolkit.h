#pragma once

#include "platform/Clock.h"
#include "platform/Toolkit.h"
#include "ui/Controls.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace spindl {

class Form1;

// The toolkit of the tests: no widgets, simulated time, scripted input, and
// message boxes that are recorded and closed at once.
//
// Input is queued and then run, one event at a time, as a window system
// would deliver it: a handler that lets events through (doEvents) runs the
// events still queued nested inside itself. Ticks fall due on the simulated
// clock and run when time is advanced or events are let through; each one
// that falls due goes to Form1::deliverTick.
class HeadlessToolkit final : public Toolkit {
public:
    struct MessageBoxShown {
        std::string title;
        std::string text;
    };

    explicit HeadlessToolkit(SimulatedClock& clock) : clock_(clock) {}

    // Takes up the window's timers and controls. Call once, before input.
    void attach(Form1& form);

    // Toolkit. A box is recorded, shown to onMessageBox and closed after the
    // box-open time (at once unless set). doEvents runs the input queued,
    // then the actions and then the ticks due when it is called, each once;
    // what they queue or make due waits for the next call. doEventsFor runs
    // that, then lets the time pass, running input, actions and ticks as they
    // come; doEventsUntilInput stops once an action has delivered input to a
    // handler. waitWithoutInput only moves the clock on: what falls due
    // meanwhile runs at the next call or advance.
    void messageBox(std::string_view title, std::string_view text) override;
    void doEvents() override;
    void doEventsFor(Milliseconds duration) override;
    void doEventsUntilInput(Milliseconds atMost) override;
    void waitWithoutInput(Milliseconds duration) override;

    // How long each later box stays open. Simulated time passes meanwhile
    // and ticks fall due (the window withholds them); scripted input and
    // actions wait until the box has closed, as a user's clicks would.
    void setBoxOpenTime(Milliseconds open) { boxOpenTime_ = open; }

    // Scripted input. Input to a control that is disabled or not showing
    // when the event comes to be delivered does nothing, as on screen.
    void click(Control& control);    // mouse: press, release and click
    void keyClick(Control& control); // keyboard: the click alone
    void press(Control& control);    // a mouse press alone
    void release(Control& control);  // a mouse release alone

    // Lets `duration` of simulated time pass; due ticks and actions run.
    // Time stops at the clock's latest time.
    void advance(Milliseconds duration);
    // Queues `action` to run `fromNow` from now (at the latest at the
    // clock's latest time), at top level or nested in a handler that lets
    // events through at that time.
    void at(Milliseconds fromNow, std::function<void()> action);

    // The control named as the window names it ("Command1", "lbl1(4)"), or null.
    Control* find(std::string_view name) const;

    // The boxes shown so far, unless keeping them was turned off.
    const std::vector<MessageBoxShown>& messageBoxes() const { return boxes_; }
    // Whether shown boxes are kept (the default). A run that only streams
    // them to onMessageBox turns it off and then keeps nothing.
    void keepMessageBoxes(bool keep) { keepBoxes_ = keep; }
    // Called with every box as it is shown (transcripts use it).
    std::function<void(const MessageBoxShown&)> onMessageBox;
    // Called before each tick is handed to the window.
    std::function<void()> beforeTick;

private:
    enum class Input { Press, Release, Click };
    struct QueuedInput {
        Control* control;
        Input input;
    };
    struct ScheduledAction {
        Milliseconds due;
        unsigned long sequence;
        std::function<void()> action;
    };
    // When an enabled timer's next tick falls due.
    struct TimerSchedule {
        Timer* timer = nullptr;
        Milliseconds due{0};
    };
    static constexpr unsigned long anyAction = ~0UL;

    void queue(Control& control, std::initializer_list<Input> inputs);
    // Runs the event's handler, if the control takes it; counts it in
    // inputHandled_.
    void deliver(const QueuedInput& event);
    void runQueuedInput();
    // Runs the earliest tick (unless not `ticks`) or action due at or before
    // `limit`, taking only actions queued before sequence `actionsBefore`;
    // false when there is none.
    bool runNextDue(Milliseconds limit, unsigned long actionsBefore, bool ticks);
    void runUntil(Milliseconds target);
    void timerChanged(TimerSchedule& schedule, Change change);

    SimulatedClock& clock_;
    Form1* form_ = nullptr;
    std::map<std::string, Control*, std::less<>> controls_;
    std::vector<TimerSchedule> timers_;
    std::deque<QueuedInput> input_;
    std::vector<ScheduledAction> actions_;
    unsigned long nextSequence_ = 0;
    unsigned long inputHandled_ = 0; // input handlers run so far
    std::vector<MessageBoxShown> boxes_;
    bool keepBoxes_ = true;
    Milliseconds boxOpenTime_{0};
};

} // namespace spindl
