/*
 * Follows a running player through its hooks and throws at the first check that fails. playerBuilt
 * puts the watcher around the control callbacks, the timers, the device recorder and the message
 * boxes; from then on handlers reach push and pop, device calls reach call, and boxes reach box.
 * They share a stack of frames, one for each handler now running, and last_, the latest device
 * call with the boxes seen since. settle must run before the stack or last_ moves on, and
 * watchTimers before the state it measures by changes. All times come from the player's simulated
 * clock.
 */
#include "tools/soak/Watcher.h"

#include "device/ReplyReading.h"
#include "platform/CdTime.h"
#include "tools/headless_player/HeadlessPlayer.h"
#include "ui/Captions.h"

#include <algorithm>
#include <optional>

namespace spindl::soak {

namespace {

// Adding 1000 and cutting off the leading 1 keeps the zeros of the fraction: 2050 ms gives 1050,
// then "050", so "2.050 s".
std::string seconds(Milliseconds time)
{
    const long long ms = time.count();
    const std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    return std::to_string(ms / 1000) + "." + fraction + " s";
}

// A position "tt:mm:ss:ff" as the track and the frame within it.
std::optional<std::pair<int, long>> readPosition(std::string_view text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The length and digit tests come first, so the slices below stay within the text and
    // readNumber gets two digits.
    if (text.size() != 11 || !isDigit(text[0]) || !isDigit(text[1]) || text[2] != ':') return std::nullopt;
    const auto frames = cd::readMsf(text.substr(3));
    if (!frames) return std::nullopt;
    return std::pair<int, long>{readNumber(text.substr(0, 2)), static_cast<long>(*frames)};
}

// Positions count from 1, so entry 0 is passed over.
bool listFilled(const PlayerState::TrackList& list)
{
    return std::any_of(list.begin() + 1, list.end(), [](std::int16_t entry) { return entry != 0; });
}

} // namespace

Watcher::Watcher(const HandlerTable& handlers, Limits limits, std::function<void(HeadlessPlayer&)> plant)
    : handlers_(handlers),
      limits_(limits),
      plant_(std::move(plant))
{
}

// The order matters here. The plant runs first, so that the handlers it puts in are wrapped and
// watched like the program's own, and timers_ is complete before wrapCallbacks looks timers up in
// it.
void Watcher::playerBuilt(HeadlessPlayer& player)
{
    player_ = &player;
    if (plant_) plant_(player);
    player.toolkit.setBoxOpenTime(limits_.boxOpenTime);
    for (Timer* timer : player.form.timers()) {
        const Milliseconds interval(timer->intervalMs());
        timers_.push_back({timer, timer->enabled(), timer->intervalMs(), player.clock.after(interval), {}});
    }
    timersWatched_ = player.clock.now();
    // The observers keep references into timers_, so nothing may be added to it from here on: a
    // growing vector would move its elements. The observer already set on a timer is kept and runs
    // before the watcher's own.
    for (TimerWatch& watch : timers_)
        watch.timer->setObserver([this, &watch, inner = watch.timer->observer()](Change change) {
            if (inner) inner(change);
            timerChanged(watch, change);
        });
    wrapCallbacks();
    player.recorder.onCall = [this](const RecordingMci::Call& c) { call(c); };
    // A test's box watcher, when it planted one, sees each box after the checks.
    player.toolkit.onMessageBox =
        [this, planted = std::move(player.toolkit.onMessageBox)](const HeadlessToolkit::MessageBoxShown& shown) {
            box(shown.title);
            if (planted) planted(shown);
        };
    Form1& form = player.form;
    for (std::size_t i = 0; i < form.lbl1.size(); ++i) {
        // The observer needs the colour from before a change to tell a cell turning red from one
        // that was red already.
        cellColors_[i] = form.lbl1[i].foreColor();
        form.lbl1[i].setObserver([this, &cell = form.lbl1[i], i](Change) {
            // A cell turning red is a marking: it read the latest track count.
            if (cell.foreColor() == colors::red && !(cellColors_[i] == colors::red)) markedCount_ = lastTrackCount_;
            cellColors_[i] = cell.foreColor();
        });
    }
}

// Replaces each handler with one that reports its start and end. The name under which a handler is
// looked up in the table is built from the control's name and its event.
void Watcher::wrapCallbacks()
{
    for (Control* control : player_->form.controls()) {
        const std::string& name = control->name();
        if (auto* button = dynamic_cast<CommandButton*>(control)) {
            button->onClick = wrapped(name + "_Click", std::move(button->onClick));
            button->onMouseDown = wrapped(name + "_MouseDown", std::move(button->onMouseDown));
            button->onMouseUp = wrapped(name + "_MouseUp", std::move(button->onMouseUp));
        } else if (auto* label = dynamic_cast<Label*>(control)) {
            // The cells share one handler: lbl1(4) runs lbl1_Click.
            label->onClick = wrapped(name.substr(0, name.find('(')) + "_Click", std::move(label->onClick));
        } else if (auto* timer = dynamic_cast<Timer*>(control)) {
            std::function<void()> tick = wrapped(name + "_Timer", std::move(timer->onTick));
            // The reference to the found watch stays good because timers_ no longer grows once
            // playerBuilt has filled it.
            const auto watch =
                std::find_if(timers_.begin(), timers_.end(), [timer](const TimerWatch& w) { return w.timer == timer; });
            if (tick && watch != timers_.end())
                tick = [this, &watch = *watch, inner = std::move(tick)] {
                    // The watch moves on to the next tick before the handler runs, so the looks at
                    // the timers during the handler already measure against the next due time.
                    tickArrives(watch);
                    inner();
                };
            timer->onTick = std::move(tick);
        }
    }
}

std::function<void()> Watcher::wrapped(const std::string& handler, std::function<void()> inner)
{
    // An empty callback stays empty, so an event without a handler needs no rule.
    if (!inner) return inner;
    const HandlerRule* rule = findHandler(handlers_, handler);
    // The look-up happens while wrapping, so a handler without a rule fails when the player is
    // built, even if the scenario would not run it.
    if (rule == nullptr) fail(check::errorBoxes, handler + " has no rule in the handler table");
    // When inner throws, pop is skipped and the frame stays on the stack.
    return [this, handler = rule->name, inner = std::move(inner)] {
        push(handler);
        inner();
        pop();
    };
}

void Watcher::actionStarts(const ScenarioAction& action, bool queued)
{
    // A queued action fires while another step runs, so a finding made then names the line of that
    // step.
    if (!queued) line_ = action.line;
    if (queued) {
        // The action is firing now, so it no longer counts as a click to come when push looks for
        // the end of an A-B loop.
        std::erase_if(pending_, [&](const Pending& p) { return p.action == &action; });
    } else if (action.verb == "at") {
        pending_.push_back({action.queued, player_->clock.after(action.time)});
    }
    if (action.verb == "start") {
        // The ticks that fell due before start-up were dropped.
        watchTimers();
        // Moves the due time on by whole intervals until it lies ahead: with an interval of 500
        // ms, a tick due at 500 becomes due at 1500 when the clock stands at 1200.
        for (TimerWatch& watch : timers_)
            while (watch.enabled && watch.due <= player_->clock.now()) watch.due += Milliseconds(watch.intervalMs);
        // Start-up runs through no wrapped callback, so its frame is pushed here and popped in
        // actionEnded.
        push("Form_Load");
    }
}

void Watcher::actionEnded(const ScenarioAction& action, bool queued)
{
    if (action.verb == "start") {
        pop();
        // From here on watchTimers counts overdue time; set after pop, so that start-up itself is
        // not measured.
        started_ = true;
    }
    // The step that the queued action interrupted is still running, and the checks below wait for
    // its end.
    if (queued) return;
    settle();
    watchTimers();
    checkState();
}

// Adds the time since the last look to each late timer's overdue time. That whole stretch is
// judged by the present state, so callers must come here before they change the frame stack, a
// timer's watch or boxCloses_.
void Watcher::watchTimers()
{
    const Milliseconds now = player_->clock.now();
    Milliseconds from = timersWatched_;
    timersWatched_ = now;
    if (boxCloses_) {
        // The box was open until it closed: a tick due by then was dropped,
        // and its timer starts its interval again.
        const Milliseconds closed = std::min(*boxCloses_, now);
        boxCloses_.reset();
        for (TimerWatch& watch : timers_) {
            if (!watch.enabled || watch.due > closed) continue;
            watch.due = closed + Milliseconds(watch.intervalMs);
            watch.overdue = Milliseconds(0);
        }
        // Time while the box was open does not count as overdue, so counting starts at its close.
        // A box closing at 1500 drops a tick due at 1200, and with an interval of 300 ms the next
        // is due at 1800.
        from = closed;
    }
    // Since the last look, the window was as it is now: idle, or in a handler.
    const bool idle = started_ && frames_.empty();
    for (TimerWatch& watch : timers_) {
        if (!watch.enabled) continue;
        // Only the part past the due time counts: with a last look at 900, a tick due at 1000 and
        // the clock at 1150, an idle window adds 150 ms, which is over the default limit of 100.
        const Milliseconds lateFrom = std::max(from, watch.due);
        if (idle && now > lateFrom) watch.overdue += now - lateFrom;
        if (watch.overdue > limits_.tickLate)
            fail(check::liveness,
                 watch.timer->name() + " (every " + seconds(Milliseconds(watch.intervalMs)) + ") was due at " +
                     seconds(watch.due) + " and has not ticked by " + seconds(now) + ", " + seconds(watch.overdue) +
                     " of it with no handler running",
                 watch.timer->name() + "_Timer");
    }
}

void Watcher::timerChanged(TimerWatch& watch, Change change)
{
    // The time up to the change is judged by the old state before the switch overwrites it.
    watchTimers();
    const Milliseconds now = player_->clock.now();
    switch (change) {
    case Change::TimerEnabled:
        watch.enabled = true;
        // The interval is read afresh, since it may have changed while the timer was off.
        watch.intervalMs = watch.timer->intervalMs();
        watch.due = now + Milliseconds(watch.intervalMs);
        watch.overdue = Milliseconds(0);
        break;
    case Change::TimerDisabled:
        watch.enabled = false;
        watch.overdue = Milliseconds(0);
        break;
    case Change::IntervalRestarted:
        // A new interval starts from now. Any other restart is not taken on
        // trust: only a box's close restarts a timer, the one whose tick it
        // dropped, and watchTimers has seen to that.
        if (watch.timer->intervalMs() == watch.intervalMs) break;
        watch.intervalMs = watch.timer->intervalMs();
        watch.due = now + Milliseconds(watch.intervalMs);
        watch.overdue = Milliseconds(0);
        break;
    case Change::Shown: break;
    }
}

void Watcher::tickArrives(TimerWatch& watch)
{
    watchTimers();
    // The next tick is due one interval on, or one interval from now when
    // this one came late past that.
    const Milliseconds now = player_->clock.now();
    const Milliseconds interval(watch.intervalMs);
    // A late tick does not shift the rhythm. With an interval of 500 ms, a tick due at 1000 that
    // arrives at 1200 makes the next due at 1500; arriving at 1600, it is past that too, and the
    // next is due at 2100.
    watch.due = std::min(watch.due, now) + interval;
    if (watch.due <= now) watch.due = now + interval;
    watch.overdue = Milliseconds(0);
}

// The handler's running time without nested handlers and its own boxes. A nested handler's boxes
// are already in childTime, as pop adds its whole run, and so are not taken off twice.
Milliseconds Watcher::own(const Frame& frame) const
{
    return player_->clock.now() - frame.start - frame.childTime - frame.boxTime;
}

void Watcher::push(std::string_view handler)
{
    // Must come before the new frame: settle may move the cursor of the frame on top, which has to
    // be the one that sent the last call.
    settle();
    watchTimers();
    const HandlerRule* rule = findHandler(handlers_, handler);
    if (rule == nullptr) fail(check::errorBoxes, std::string(handler) + " has no rule in the handler table");
    Frame frame;
    frame.rule = rule;
    frame.start = player_->clock.now();
    // The caption is read before the handler runs, so it tells which press of the button this is;
    // other presses leave repeatLoop false and get only the short bound.
    if (rule->wait == Wait::repeat && player_->form.cmd_rep.caption() == captions::endRepeat) {
        // The loop ends at the pass after the earliest click on the button
        // that is queued; without one it cannot end at all.
        frame.repeatLoop = true;
        // Holds the earliest matching click: with clicks due at 12000 and 8000, it ends as 8000.
        std::optional<Milliseconds> due;
        for (const Pending& p : pending_) {
            const bool clicks = p.action->verb == "click" || p.action->verb == "keyclick";
            if (clicks && p.action->control == &player_->form.cmd_rep && (!due || p.due < *due)) due = p.due;
        }
        // A scenario that never ends the loop is no fault of the program.
        if (!due) fail(check::scenario, "the A-B loop starts, and no click on cmd_rep is queued to end it", rule->name);
        // A point on the clock, not a length; checkWait takes off the frame's start.
        frame.loopEndsAfter = *due;
    }
    frames_.push_back(std::move(frame));
}

void Watcher::pop()
{
    // These three steps need the ending handler's frame, so they run before it is removed.
    settle();
    watchTimers();
    checkWait(frames_.back());
    const Milliseconds ran = player_->clock.now() - frames_.back().start;
    const bool played = frames_.back().sentPlay;
    frames_.pop_back();
    if (!frames_.empty()) {
        Frame& outer = frames_.back();
        // Comes before own(outer) below, which subtracts it. If the outer handler began at 0 and
        // the nested one ran from 3000 to 5000, restartOwn becomes 3000; in the other order it
        // would be 5000.
        outer.childTime += ran;
        // Handing the flag outwards lets a play sent two levels down restart the wait of each
        // handler around it.
        outer.sentPlay = outer.sentPlay || played;
        // A nested handler that started play starts the outer wait afresh.
        if (played) outer.restartOwn = own(outer);
    }
    checkState();
}

void Watcher::call(const RecordingMci::Call& c)
{
    // A new call ends the count of boxes for the one before, which must be judged before last_ is
    // overwritten.
    settle();
    watchTimers();
    const Milliseconds now = player_->clock.now();
    // The first call at a given time counts as 0 and each further one adds 1. lastCallTime_ begins
    // at -1, so a first call at time 0 does not count as a repeat.
    callsWithoutTime_ = now == lastCallTime_ ? callsWithoutTime_ + 1 : 0;
    lastCallTime_ = now;
    const std::string_view running = frames_.empty() ? std::string_view() : frames_.back().rule->name;
    if (callsWithoutTime_ >= limits_.callsWithoutTime)
        fail(check::watchdog,
             std::to_string(callsWithoutTime_) + " device calls in a row without simulated time passing (\"" +
                 c.command + "\"" + (running.empty() ? "" : " in " + std::string(running)) + ")",
             running);
    if (++calls_ > limits_.calls) fail(check::watchdog, std::to_string(calls_) + " device calls in one session");
    if (frames_.empty()) fail(check::errorBoxes, "\"" + c.command + "\" is sent outside any handler");

    Frame& frame = frames_.back();
    const std::vector<CommandStep>& steps = frame.rule->steps;
    // Optional steps that do not fit are passed over, up to the first that fits or is required.
    // With an optional step at the cursor and a required one after it, a command for the second is
    // accepted and the first can no longer be sent.
    std::size_t at = frame.cursor;
    while (at < steps.size() && !fits(steps[at].pattern, c.command) && steps[at].optional) ++at;
    if (at >= steps.size() || !fits(steps[at].pattern, c.command))
        fail(check::errorBoxes,
             std::string(frame.rule->name) + " sends \"" + c.command + "\", which its table does not expect there",
             frame.rule->name);
    const CommandStep& step = steps[at];
    // A repeating step stays current, so the next call may match it again; later steps are reached
    // past it only if it is optional, or when settle accepts the door wait's box.
    frame.cursor = step.repeats ? at : at + 1;

    // A failed call calls for one box if its step reports errors. Steps of one group share a count
    // within this run: with maxReports at 1, the first failure expects a box and the second none.
    // Group 0 has no such cap.
    int expected = c.result != 0 && step.reported ? 1 : 0;
    if (expected && step.group != 0) {
        int& shown = frame.groupReports[step.group];
        if (shown >= step.maxReports)
            expected = 0;
        else
            ++shown;
    }
    // The door wait's bound runs on the clock, boxes and all.
    const bool boundReached = own(frame) + frame.boxTime >= limits_.doorBound - Milliseconds(1000);
    // Opens the record in which box counts and which settle judges.
    last_.open = true;
    last_.handler = frame.rule->name;
    last_.command = c.command; // reuses its room: this runs for every call
    last_.result = c.result;
    last_.reported = step.reported;
    last_.expectedBoxes = expected;
    // The one box that may follow a successful call: a door wait giving up while the reply still
    // says "not ready". It is accepted from a second before the bound, so from 19000 ms with the
    // default of 20000, and once per run.
    last_.boundBoxAllowed =
        step.doorBound && !frame.boundBoxTaken && c.result == 0 && boundReached && contains(c.reply, "not ready");
    last_.boundStep = at;
    last_.boxes = 0;

    if (c.command.starts_with("play")) frame.sentPlay = true;
    if (frame.repeatLoop && c.command.starts_with("play cdaudio from ") && c.command.find(" to ") != std::string::npos)
        frame.passRefused = c.result != 0; // a pass starts
    // Kept until a cell turns red, when it becomes the count that checkState goes by.
    if (c.command == "status cdaudio number of tracks") lastTrackCount_ = readNumber(c.reply);
    // Checking at each call catches a wait that keeps polling while it runs; a check in pop alone
    // would not come until the handler returned.
    checkWait(frame);
}

void Watcher::box(const std::string& title)
{
    // The time before the box opened is still judged without it, so this runs before boxCloses_ is
    // set.
    watchTimers();
    if (limits_.boxOpenTime.count() > 0) {
        // The open time is charged in advance, when the box appears, and for boxes of any title;
        // only the count further down is limited to "Error".
        boxCloses_ = player_->clock.after(limits_.boxOpenTime);
        if (!frames_.empty()) frames_.back().boxTime += limits_.boxOpenTime;
    }
    if (title != "Error") return; // the start-up and program boxes
    if (!last_.open) {
        const std::string_view running = frames_.empty() ? std::string_view() : frames_.back().rule->name;
        fail(check::errorBoxes,
             "an error box with no device call before it" + (running.empty() ? "" : " in " + std::string(running)),
             running);
    }
    ++last_.boxes;
    // One box too many is already a failure, so settle is called at once. Too few can be seen only
    // when the next call, handler start, handler end or step end settles the record.
    if (last_.boxes > std::max(last_.expectedBoxes, last_.boundBoxAllowed ? 1 : 0)) settle();
}

void Watcher::settle()
{
    if (!last_.open) return;
    // Closed before judging, so that a call is judged once and a later error box without a new
    // call is refused by box.
    last_.open = false;
    if (last_.boxes == last_.expectedBoxes) return;
    if (last_.boxes == 1 && last_.expectedBoxes == 0 && last_.boundBoxAllowed && !frames_.empty()) {
        // The door wait's bound: one box, and the wait is over.
        frames_.back().boundBoxTaken = true;
        // Moves past the waiting step, which as a repeating one would otherwise stay current and
        // refuse the commands that follow the wait.
        frames_.back().cursor = last_.boundStep + 1;
        return;
    }
    fail(check::errorBoxes,
         std::string(last_.handler) + ": \"" + last_.command + "\" -> " + std::to_string(last_.result) + " (" +
             (last_.reported ? "reported" : "ignored") + "), then " + std::to_string(last_.boxes) +
             " error boxes; expected " + std::to_string(last_.expectedBoxes),
         last_.handler);
}

// The longest that the pass now running may last, counted from the click that ends the loop.
Milliseconds Watcher::passBound(const Frame& frame) const
{
    // A stretch the drive refused plays nothing; one within a track is as
    // long as its points say; any other may be as long as a disc.
    Milliseconds stretch{0};
    if (!frame.passRefused) {
        const Form1& form = player_->form;
        const auto a = readPosition(slice(form.RepeatStart, 1, 11));
        const auto b = readPosition(slice(form.RepeatEnd, 1, 11));
        stretch = limits_.longestDisc;
        // The positions are in frames, 75 to a second on an audio CD: points 750 frames apart give
        // 10000 ms, and the default margins bring the bound to 15200. An end before its start
        // counts as a stretch of 0.
        if (a && b && a->first == b->first)
            stretch = Milliseconds(std::max(0L, b->second - a->second) * 1000 / cd::framesPerSecond);
    }
    // The pass sees its bound pass at its next poll.
    return stretch + limits_.passMargin + limits_.pollPause + limits_.shortestPass;
}

void Watcher::checkWait(const Frame& frame)
{
    // Starts from the handler's own time, so nested handlers and the user's boxes do not use up
    // the bound.
    Milliseconds ran = own(frame);
    Milliseconds bound = limits_.shortBound;
    std::string what = "its own";
    switch (frame.rule->wait) {
    case Wait::none: break;
    case Wait::door: bound += limits_.doorBound; break;
    case Wait::search:
        // Time before the last nested play is taken off, so each new start of play gets the full
        // disc length again.
        ran -= frame.restartOwn;
        bound += limits_.longestDisc + limits_.passMargin;
        what = "since its press, or the input that last started play";
        break;
    case Wait::repeat:
        if (!frame.repeatLoop) break;
        // A loop begun at 3000 with its click due at 11000 gets 8000 ms on top of the short bound
        // and the pass. A click that was due before the loop began adds nothing.
        bound += std::max(Milliseconds(0), frame.loopEndsAfter - frame.start) + passBound(frame);
        what += "; the third click is due " + seconds(frame.loopEndsAfter - frame.start) +
                " after the second, the pass then running (" + (frame.passRefused ? "refused" : "playing") +
                ") may last " + seconds(passBound(frame));
        break;
    }
    if (ran > bound)
        fail(check::waitBound,
             std::string(frame.rule->name) + " has run " + seconds(ran) + " (" + what + "); its bound is " +
                 seconds(bound),
             frame.rule->name);
}

void Watcher::checkState()
{
    const Form1& form = player_->form;
    // At most one of the three play modes may be on.
    if (form.ProgramFlag + form.ShuffleFlag + form.RandomFlag > 1)
        fail(check::modeFlags, std::string("ProgramFlag=") + (form.ProgramFlag ? "1" : "0") + " ShuffleFlag=" +
                                   (form.ShuffleFlag ? "1" : "0") + " RandomFlag=" + (form.RandomFlag ? "1" : "0"));

    const std::pair<const char*, const PlayerState::TrackList*> lists[] = {{"ProgramList", &form.ProgramList},
                                                                           {"ShuffleList", &form.ShuffleList}};
    for (const auto& [name, list] : lists) {
        if (!listFilled(*list)) continue; // all 0 until the mode first fills it
        for (std::size_t position = 1; position < list->size(); ++position) {
            const int entry = (*list)[position];
            if ((entry < 1 || entry > 99) && entry != PlayerState::emptyEntry)
                fail(check::listEntries,
                     std::string(name) + " position " + std::to_string(position) + " holds " + std::to_string(entry));
        }
    }

    // The marking rule resets cells 0 to N - 1, N the count it read; a cell
    // beyond them keeps its red (a count of 0, a shorter disc than before).
    const int covered = std::clamp(markedCount_, 0, Form1::trackCells);
    std::string red;
    for (int cell = 0; cell < covered; ++cell)
        if (form.lbl1[cell].foreColor() == colors::red) red += (red.empty() ? "" : ", ") + std::to_string(cell);
    // The separator is added only before a second cell, so a comma means at least two are red:
    // cells 3 and 7 give "3, 7", while 3 alone passes.
    if (red.find(',') != std::string::npos)
        fail(check::redCells,
             "cells " + red + " are red among the " + std::to_string(covered) + " that the latest marking reset");
}

// line_ is the line of the latest step that was not queued, so a failure inside a handler points
// at the step that led to it.
void Watcher::fail(std::string_view which, const std::string& message, std::string_view handler) const
{
    throw CheckFailed(Finding{std::string(which), message, line_, std::string(handler)});
}

} // namespace spindl::soak
