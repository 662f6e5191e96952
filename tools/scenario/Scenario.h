#pragma once

#include "platform/Clock.h"

#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace spindl {

// A scenario line that cannot be carried out: its number and why.
struct ScenarioError : std::runtime_error {
    ScenarioError(int line, const std::string& why)
        : std::runtime_error("line " + std::to_string(line) + ": " + why),
          line(line)
    {
    }
    int line;
};

struct HeadlessPlayer;
class Control;

// One action of a scenario as read, for an observer of the run.
struct ScenarioAction {
    int line = 0;                           // its line in the scenario
    std::string_view verb;                  // "click", "advance", "at", ...
    Control* control = nullptr;             // what click, keyclick, press and release act on
    Milliseconds time{0};                   // what advance lets pass, or how far ahead `at` queues
    const ScenarioAction* queued = nullptr; // the action `at` queues
};

// Watches a run besides (or instead of) its transcript. Whatever it throws
// ends the run and comes out of run().
class ScenarioObserver {
public:
    virtual ~ScenarioObserver() = default;
    // The player is built, before anything runs on it; the observer may
    // watch it (its calls, boxes and controls).
    virtual void playerBuilt(HeadlessPlayer& player) = 0;
    // Before and after each action runs: a line of the scenario
    // (`queued` false), or an action that `at` queued, when it fires
    // (`queued` true), at top level or nested in a handler.
    virtual void actionStarts(const ScenarioAction& action, bool queued) = 0;
    virtual void actionEnded(const ScenarioAction& action, bool queued) = 0;
};

// A scenario (one action a line) on a whole headless player. The whole
// scenario is read and checked first, then run; the transcript is written
// as the run goes and nothing of it is kept.
class ScenarioRunner {
public:
    // Reads `scenario` and checks every line, the actions that `at` queues
    // among them, before anything runs. Throws ScenarioError naming the
    // first line that cannot be carried out. The transcript of run() goes to
    // `transcript`.
    ScenarioRunner(std::istream& scenario, std::ostream& transcript);
    // The same without a transcript, watched by `observer` (which must
    // outlive the runner).
    ScenarioRunner(std::istream& scenario, ScenarioObserver& observer);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Runs the scenario (once; later calls do nothing) and writes its
    // transcript: every device call, every message box, and the dumps the
    // scenario asks for. Throws ScenarioError when an action would take the
    // simulated clock past the latest time it holds.
    void run();

    // The player the scenario runs on. It keeps no log of calls or boxes.
    const HeadlessPlayer& player() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads, checks and runs a scenario (see ScenarioRunner).
void runScenario(std::istream& scenario, std::ostream& transcript);

// The same on texts, for tests.
std::string runScenario(std::string_view scenario);

// A control's dump line: its name, then caption, visibility, enabled state
// and text colour where they apply, e.g.
//   Command1 caption="9" visible=1 enabled=0
//   lbl1(4) caption=" 5" visible=1 color=#FF0000
//   Timer1 enabled=1
std::string describe(const Control& control);

// A text as the transcript writes it: in double quotes, with \\, \", \r, \n
// and \xHH for other control and 8-bit characters.
std::string quoted(std::string_view text);

} // namespace spindl
