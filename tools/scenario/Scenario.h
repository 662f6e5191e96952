#pragma once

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
        : std::runtime_error("line " + std::to_string(line) + ": " + why), line(line)
    {
    }
    int line;
};

struct HeadlessPlayer;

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
class Control;
std::string describe(const Control& control);

// A text as the transcript writes it: in double quotes, with \\, \", \r, \n
// and \xHH for other control and 8-bit characters.
std::string quoted(std::string_view text);

} // namespace spindl
