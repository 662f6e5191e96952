#include "bindings/headless/HeadlessToolkit.h"

#include "ui/Form1.h"

#include <algorithm>

namespace spindl {

void HeadlessToolkit::attach(Form1& form)
{
    form_ = &form;
    for (Control* control : form.controls()) controls_.emplace(control->name(), control);
    const auto formTimers = form.timers();
    timers_.resize(formTimers.size());
    for (std::size_t i = 0; i < formTimers.size(); ++i) {
        TimerSchedule& schedule = timers_[i];
        schedule.timer = formTimers[i];
        schedule.restarts = schedule.timer->restarts();
        schedule.scheduled = schedule.timer->enabled();
        schedule.due = clock_.now() + Milliseconds(schedule.timer->intervalMs());
        schedule.timer->setObserver([this, i] { timerChanged(timers_[i]); });
    }
}

void HeadlessToolkit::timerChanged(TimerSchedule& schedule)
{
    const bool restarted = schedule.timer->restarts() != schedule.restarts;
    schedule.restarts = schedule.timer->restarts();
    if (!schedule.timer->enabled()) {
        schedule.scheduled = false;
    } else if (!schedule.scheduled || restarted) {
        schedule.scheduled = true;
        schedule.due = clock_.now() + Milliseconds(schedule.timer->intervalMs());
    }
}

void HeadlessToolkit::messageBox(std::string_view title, std::string_view text)
{
    const MessageBoxShown box{std::string(title), std::string(text)};
    if (keepBoxes_) boxes_.push_back(box);
    if (onMessageBox) onMessageBox(box);
}

Control* HeadlessToolkit::find(std::string_view name) const
{
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

void HeadlessToolkit::click(Control& control)
{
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
        input_.pop_front();
        deliver(event);
    }
}

void HeadlessToolkit::deliver(const QueuedInput& event)
{
    std::function<void()>* handler = nullptr;
    if (auto* button = dynamic_cast<CommandButton*>(event.control)) {
        if (!button->enabled() || !button->visible()) return;
        handler = event.input == Input::Press     ? &button->onMouseDown
                  : event.input == Input::Release ? &button->onMouseUp
                                                  : &button->onClick;
    } else if (auto* label = dynamic_cast<Label*>(event.control)) {
        if (!label->showing()) return;
        if (event.input == Input::Click) handler = &label->onClick;
    }
    if (handler != nullptr && *handler) {
        // Copy: the handler may run for long and the control stays as it is.
        const std::function<void()> run = *handler;
        run();
    }
}

bool HeadlessToolkit::runNextDue(Milliseconds limit)
{
    TimerSchedule* nextTimer = nullptr;
    for (TimerSchedule& schedule : timers_) {
        if (schedule.scheduled && schedule.due <= limit && (nextTimer == nullptr || schedule.due < nextTimer->due))
            nextTimer = &schedule;
    }
    auto nextAction = std::min_element(actions_.begin(), actions_.end(), [](const auto& a, const auto& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    const bool actionDue = nextAction != actions_.end() && nextAction->due <= limit;

    if (actionDue && (nextTimer == nullptr || nextAction->due <= nextTimer->due)) {
        clock_.advanceTo(nextAction->due);
        const std::function<void()> action = std::move(nextAction->action);
        actions_.erase(nextAction);
        action();
        runQueuedInput();
        return true;
    }
    if (nextTimer == nullptr) return false;

    clock_.advanceTo(nextTimer->due);
    // The next tick is due one interval on; a tick that falls due while this
    // one still runs is taken up once, afterwards.
    nextTimer->due += Milliseconds(nextTimer->timer->intervalMs());
    if (nextTimer->due <= clock_.now()) nextTimer->due = clock_.now() + Milliseconds(nextTimer->timer->intervalMs());
    Timer& timer = *nextTimer->timer;
    if (form_ != nullptr) form_->deliverTick(timer);
    return true;
}

void HeadlessToolkit::runUntil(Milliseconds target)
{
    while (runNextDue(target)) {
    }
    clock_.advanceTo(target);
}

void HeadlessToolkit::doEvents()
{
    // Input that is pending now runs once; input queued by it waits.
    for (std::size_t pending = input_.size(); pending > 0 && !input_.empty(); --pending) {
        const QueuedInput event = input_.front();
        input_.pop_front();
        deliver(event);
    }
    const Milliseconds now = clock_.now();
    while (runNextDue(now)) {
    }
}

void HeadlessToolkit::doEventsFor(Milliseconds duration)
{
    const Milliseconds target = clock_.after(duration);
    doEvents();
    runUntil(target);
}

void HeadlessToolkit::advance(Milliseconds duration)
{
    runQueuedInput();
    runUntil(clock_.after(duration));
}

void HeadlessToolkit::at(Milliseconds fromNow, std::function<void()> action)
{
    actions_.push_back({clock_.after(fromNow), nextSequence_++, std::move(action)});
}

} // namespace spindl
