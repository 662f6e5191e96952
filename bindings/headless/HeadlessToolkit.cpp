/*
 * Runs a window on one simulated clock, where queued input, scheduled actions and timer ticks take
 * their turns. runNextDue picks and runs a single action or tick, and the calls that let time pass
 * loop over it with different limits. Handlers may call back in here while they run, so an entry
 * leaves its queue, or gets its next due time, before its code runs. attach comes first, as it
 * links the form's timers to their schedules.
 */
#include "bindings/headless/HeadlessToolkit.h"

#include "ui/Form1.h"

namespace spindl {

void HeadlessToolkit::attach(Form1& form)
{
    form_ = &form;
    for (Control* control : form.controls()) controls_.emplace(control->name(), control);
    const auto formTimers = form.timers();
    // Sized once, before any observer is set: the observers find their schedule by index in this
    // vector.
    timers_.resize(formTimers.size());
    for (std::size_t i = 0; i < formTimers.size(); ++i) {
        TimerSchedule& schedule = timers_[i];
        schedule.timer = formTimers[i];
        schedule.due = clock_.now() + Milliseconds(schedule.timer->intervalMs());
        schedule.timer->setObserver([this, i](Change change) { timerChanged(timers_[i], change); });
    }
}

void HeadlessToolkit::timerChanged(TimerSchedule& schedule, Change change)
{
    switch (change) {
    case Change::TimerEnabled:
    // Enabling or restarting begins a whole interval: a 1000 ms timer enabled at 2500 is next due
    // at 3500.
    case Change::IntervalRestarted: schedule.due = clock_.now() + Milliseconds(schedule.timer->intervalMs()); break;
    // The old due time may stay, since runNextDue skips disabled timers and enabling sets a new
    // one.
    case Change::TimerDisabled:
    case Change::Shown: break;
    }
}

void HeadlessToolkit::messageBox(std::string_view title, std::string_view text)
{
    const MessageBoxShown box{std::string(title), std::string(text)};
    if (keepBoxes_) boxes_.push_back(box);
    if (onMessageBox) onMessageBox(box);
    // A box closed at once has nothing fall due while it is open.
    if (boxOpenTime_.count() <= 0) return;
    const Milliseconds closes = clock_.after(boxOpenTime_);
    // No sequence number is below 0, so this limit holds back every scripted action and leaves
    // only ticks to run.
    while (runNextDue(closes, 0, true)) {
    }
    clock_.advanceTo(closes);
}

Control* HeadlessToolkit::find(std::string_view name) const
{
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

void HeadlessToolkit::click(Control& control)
{
    // Three separate events, each checked on delivery: if the press handler disables the button,
    // the release and click do nothing.
    queue(control, {Input::Press, Input::Release, Input::Click});
}

void HeadlessToolkit::keyClick(Control& control)
{
    queue(control, {Input::Click});
}

void HeadlessToolkit::press(Control& control)
{
    queue(control, {Input::Press});
}

void HeadlessToolkit::release(Control& control)
{
    queue(control, {Input::Release});
}

void HeadlessToolkit::queue(Control& control, std::initializer_list<Input> inputs)
{
    for (Input input : inputs) input_.push_back({&control, input});
    runQueuedInput();
}

void HeadlessToolkit::runQueuedInput()
{
    while (!input_.empty()) {
        const QueuedInput event = input_.front();
        // Taken off before delivery, so a handler that lets events through meets only the events
        // after this one.
        input_.pop_front();
        deliver(event);
    }
}

void HeadlessToolkit::deliver(const QueuedInput& event)
{
    using Handler = const std::function<void()>*;
    const Handler handler =
        visit(*event.control, Overloaded{
                                  [&](CommandButton& button) -> Handler {
                                      if (!button.enabled() || !button.visible()) return nullptr;
                                      switch (event.input) {
                                      case Input::Press: return &button.onMouseDown;
                                      case Input::Release: return &button.onMouseUp;
                                      case Input::Click: return &button.onClick;
                                      }
                                      return nullptr;
                                  },
                                  [&](Label& label) -> Handler {
                                      return label.showing() && event.input == Input::Click ? &label.onClick : nullptr;
                                  },
                                  [](Control&) -> Handler { return nullptr; },
                              });
    if (handler != nullptr && *handler) {
        // Copy: the handler may run for long and the control stays as it is.
        const std::function<void()> run = *handler;
        // Counted only when a handler is set, and before it runs; doEventsUntilInput compares this
        // count to learn whether input arrived.
        ++inputHandled_;
        run();
    }
}

bool HeadlessToolkit::runNextDue(Milliseconds limit, unsigned long actionsBefore, bool ticks)
{
    TimerSchedule* nextTimer = nullptr;
    for (TimerSchedule& schedule : timers_) {
        if (!ticks) break;
        // The strict comparison lets the timer that comes first in the form's order win when two
        // are due together.
        if (schedule.timer->enabled() && schedule.due <= limit &&
            (nextTimer == nullptr || schedule.due < nextTimer->due))
            nextTimer = &schedule;
    }
    auto nextAction = actions_.end();
    for (auto action = actions_.begin(); action != actions_.end(); ++action) {
        // Sequence numbers at or above the bound belong to actions queued after the caller took
        // it; they wait for a later call.
        if (action->due > limit || action->sequence >= actionsBefore) continue;
        if (nextAction == actions_.end() || action->due < nextAction->due ||
            (action->due == nextAction->due && action->sequence < nextAction->sequence))
            nextAction = action;
    }

    // An action goes before a tick due at the same time: with both due at 2000, the action runs
    // now and the tick on the next call.
    if (nextAction != actions_.end() && (nextTimer == nullptr || nextAction->due <= nextTimer->due)) {
        clock_.advanceTo(nextAction->due);
        // Moved out and erased before the call, because the action may queue another with at(),
        // which can invalidate the iterator.
        const std::function<void()> action = std::move(nextAction->action);
        actions_.erase(nextAction);
        action();
        runQueuedInput();
        return true;
    }
    if (nextTimer == nullptr) return false;

    clock_.advanceTo(nextTimer->due);
    // The next tick is due one interval on; when time has run past that (a
    // long handler), one interval from now: missed ticks are not made up.
    const Milliseconds interval(nextTimer->timer->intervalMs());
    // Set before the handler runs, so a nested call does not deliver this tick again. With a 1000
    // ms interval, a tick due at 2000 but run at 3500 is next due at 4500, not 3000.
    nextTimer->due += interval;
    if (nextTimer->due <= clock_.now()) nextTimer->due = clock_.now() + interval;
    if (beforeTick) beforeTick();
    if (form_ != nullptr) form_->deliverTick(*nextTimer->timer);
    return true;
}

void HeadlessToolkit::runUntil(Milliseconds target)
{
    // Actions queued along the way also run if due by the target, so one that queues itself again
    // each second keeps going until then.
    while (runNextDue(target, anyAction, true)) {
    }
    clock_.advanceTo(target);
}

void HeadlessToolkit::doEvents()
{
    // Marks the actions already queued; those that handlers add from here on get higher numbers
    // and are left alone.
    const unsigned long actionsPending = nextSequence_;
    // The count limits the loop to events present at the start; the empty check is needed because
    // a nested handler may have used some up.
    for (std::size_t pending = input_.size(); pending > 0 && !input_.empty(); --pending) {
        const QueuedInput event = input_.front();
        input_.pop_front();
        deliver(event);
    }
    // Input before ticks, as a busy loop leaves them: the scripted actions
    // due by now first, then the ticks.
    const Milliseconds now = clock_.now();
    while (runNextDue(now, actionsPending, false)) {
    }
    // Running a tick moves its timer's due time past the clock, so with a positive interval each
    // timer ticks at most once here.
    while (runNextDue(now, actionsPending, true)) {
    }
}

void HeadlessToolkit::doEventsFor(Milliseconds duration)
{
    // Taken before doEvents, so time spent in handlers counts: of 500 ms, a handler that uses 200
    // leaves 300.
    const Milliseconds target = clock_.after(duration);
    doEvents();
    if (duration.count() > 0) runUntil(target);
}

void HeadlessToolkit::doEventsUntilInput(Milliseconds atMost)
{
    const Milliseconds target = clock_.after(atMost);
    const unsigned long before = inputHandled_;
    doEvents();
    if (atMost.count() <= 0 || inputHandled_ != before) return;
    while (runNextDue(target, anyAction, true)) {
        if (inputHandled_ != before) {
            // Once input was handled, whatever else is already due runs before the wait ends
            // early.
            doEvents();
            return;
        }
    }
    clock_.advanceTo(target);
}

void HeadlessToolkit::waitWithoutInput(Milliseconds duration)
{
    clock_.advanceBy(duration);
}

void HeadlessToolkit::advance(Milliseconds duration)
{
    runQueuedInput();
    runUntil(clock_.after(duration));
}

void HeadlessToolkit::at(Milliseconds fromNow, std::function<void()> action)
{
    // The rising sequence number keeps actions with the same due time in the order they were
    // queued.
    actions_.push_back({clock_.after(fromNow), nextSequence_++, std::move(action)});
}

} // namespace spindl
