#pragma once

#include "tools/scenario/Scenario.h"
#include "tools/soak/Finding.h"
#include "tools/soak/HandlerTable.h"

#include "bindings/headless/RecordingMci.h"
#include "ui/Controls.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace spindl {
struct HeadlessPlayer;
}

namespace spindl::soak {

// The bounds the checks hold a run to (docs/TESTING.md explains them).
struct Limits {
    Milliseconds shortBound{2000};  // every handler, besides its wait
    Milliseconds doorBound{20000};  // a door wait
    Milliseconds passMargin{5000};  // an A-B pass beyond its stretch
    Milliseconds shortestPass{100}; // an A-B pass that ends at once
    Milliseconds pollPause{100};    // the longest pause between two polls of a wait
    Milliseconds longestDisc{0};    // the longest playing time of the session's discs
    Milliseconds tickLate{100};     // a tick past due while no handler runs
    Milliseconds boxOpenTime{0};    // how long every error box stays open
    long callsWithoutTime = 10000;  // device calls in a row while the clock stands
    long calls = 2'000'000;         // device calls in a session (a long one makes 200 000)
};

// Watches a scenario run and checks it as it goes: after every device call
// and every error box, at the start and end of every handler, and after
// every step. The first check that fails throws CheckFailed.
//
// It knows which handler runs by wrapping every event callback of the
// window's controls; the handlers' commands are matched against `handlers`
// in order, which tells for each failed command whether a box must follow.
//
// It keeps for each of the window's timers when its next tick is due, as the
// toolkit's contract says: an interval after it was switched on, or after
// its last tick (missed ticks are not made up); a tick that falls due while
// a box is open is dropped and the interval starts again when the box
// closes. A tick may come late while handlers run (the window is busy, or
// lets only some events through) and while boxes are open, but not once the
// window is idle: a tick overdue for longer than `tickLate` with no handler
// running fails the liveness check.
class Watcher final : public ScenarioObserver {
public:
    // `plant`, when set, is called with the built player before the watcher
    // takes it up: tests put a faulty handler or drive behaviour in there.
    Watcher(const HandlerTable& handlers, Limits limits, std::function<void(HeadlessPlayer&)> plant = {});

    void playerBuilt(HeadlessPlayer& player) override;
    void actionStarts(const ScenarioAction& action, bool queued) override;
    void actionEnded(const ScenarioAction& action, bool queued) override;

private:
    // One run of a handler, nested ones on top.
    struct Frame {
        const HandlerRule* rule = nullptr;
        Milliseconds start{0};
        Milliseconds childTime{0};     // spent in handlers nested in this one
        Milliseconds boxTime{0};       // its boxes were open: the user's time
        Milliseconds restartOwn{0};    // own time when nested input last started play
        std::size_t cursor = 0;        // the next step of the rule
        bool sentPlay = false;         // this run, or one nested in it, sent a play command
        bool repeatLoop = false;       // an A-B second click: the loop runs
        Milliseconds loopEndsAfter{0}; // when the click that ends the loop is due
        bool passRefused = false;      // the drive refused the play of the pass now running
        bool boundBoxTaken = false;
        std::map<int, int> groupReports; // boxes shown, by group
    };
    // An action that `at` queued and that has not fired yet.
    struct Pending {
        const ScenarioAction* action;
        Milliseconds due;
    };
    // The last device call, until the boxes after it are counted.
    struct LastCall {
        bool open = false;
        std::string_view handler;
        std::string command;
        std::uint32_t result = 0;
        bool reported = false;
        int expectedBoxes = 0;
        bool boundBoxAllowed = false;
        std::size_t boundStep = 0;
        int boxes = 0;
    };

    // What the watcher expects of one of the window's timers: when its next
    // tick is due by the toolkit's contract, and how long it is overdue.
    struct TimerWatch {
        Timer* timer = nullptr;
        bool enabled = false;
        int intervalMs = 0;
        Milliseconds due{0};
        Milliseconds overdue{0}; // time past `due` while no handler ran
    };

    void watchTimers();
    void timerChanged(TimerWatch& watch, Change change);
    void tickArrives(TimerWatch& watch);
    void wrapCallbacks();
    std::function<void()> wrapped(const std::string& handler, std::function<void()> inner);
    void push(std::string_view handler);
    void pop();
    void call(const RecordingMci::Call& call);
    void box(const std::string& title);
    void settle();
    void checkWait(const Frame& frame);
    void checkState();
    Milliseconds own(const Frame& frame) const;
    Milliseconds passBound(const Frame& frame) const;
    // Ends the session with a finding of `check`, in `handler` if it names one.
    [[noreturn]] void fail(std::string_view check, const std::string& message, std::string_view handler = {}) const;

    const HandlerTable& handlers_;
    Limits limits_;
    std::function<void(HeadlessPlayer&)> plant_;
    HeadlessPlayer* player_ = nullptr;
    std::vector<Frame> frames_;
    std::vector<Pending> pending_;
    LastCall last_;
    int line_ = 0;
    long calls_ = 0;
    long callsWithoutTime_ = 0;
    Milliseconds lastCallTime_{-1};
    int lastTrackCount_ = 0; // read from the latest number-of-tracks reply
    int markedCount_ = 0;    // the track count the latest marking read
    std::array<Rgb, 30> cellColors_{};
    std::vector<TimerWatch> timers_;
    Milliseconds timersWatched_{0};         // when watchTimers last ran
    std::optional<Milliseconds> boxCloses_; // the error box shown last, until it is counted closed
    bool started_ = false;                  // start-up has run: ticks are delivered
};

} // namespace spindl::soak
