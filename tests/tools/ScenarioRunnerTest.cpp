// The runner's own faults: times it cannot hold, lines checked only when
// they run, and logs that grow with the run.
#include "tools/scenario/Scenario.h"

#include "tools/headless_player/HeadlessPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/wait.h>

namespace spindl {
namespace {

struct BadLine {
    const char* scenario;
    int line;
};

// Runs `scenario`, expecting it refused at `line`; returns what the run
// wrote before that.
std::string refusedTranscript(const BadLine& c)
{
    std::istringstream in(c.scenario);
    std::ostringstream out;
    try {
        runScenario(in, out);
        ADD_FAILURE() << "accepted: " << c.scenario;
    } catch (const ScenarioError& error) {
        EXPECT_EQ(error.line, c.line) << c.scenario << ": " << error.what();
    }
    return out.str();
}

TEST(ScenarioRunner, TimesPastWhatTheClockHoldsAreRefusedWithTheirLine)
{
    const BadLine cases[] = {
        {"start\nadvance 9223372036854775807\n", 2},
        {"start\nat 9223372036854775807 dump\n", 2},
        {"start\nadvance 99999999999999999999\n", 2},
        // Each time fits alone; from where the clock stands it does not.
        {"start\nadvance 1000\nadvance 4611686018427387903\n", 3},
        {"start\nadvance 1000\nat 4611686018427387000 dump\n", 3},
        {"start\nat 10 advance 4611686018427387903\nadvance 100\n", 2},
    };
    for (const auto& c : cases) refusedTranscript(c);
}

TEST(ScenarioRunner, EveryLineIsCheckedBeforeAnythingRuns)
{
    // Actions queued with `at` that would never fire, and a bad line after a
    // long stretch: each is refused before the first line runs.
    const BadLine cases[] = {
        {"start\nat 100 clikc Command1\n", 2},
        {"start\nat 100 click Command99\n", 2},
        {"start\nat 100 advance -1\n", 2},
        {"start\nat 100 at 5 dump now\n", 2},
        {"start\nat 100 # not an action\n", 2},
        {"start\nat 100 disc 3:00\n", 2},
        {"start\nat 100 start\n", 2},
        {"start\nfail \"stop\" 99999999999\n", 2},
        {"disc 3:00\nstart\nadvance 5000\nclick Command1\nfrobnicate\n", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(refusedTranscript(c), "") << c.scenario;
}

// Counts the lines written to it and keeps none of them.
class LineCounter : public std::streambuf {
public:
    long lines = 0;

protected:
    int_type overflow(int_type c) override
    {
        if (c == '\n') ++lines;
        return traits_type::not_eof(c);
    }
};

TEST(ScenarioRunner, ARunKeepsNothingItHasWritten)
{
    // An A-B pass across a 40-minute track polls the drive four times a
    // simulated second until B: thousands of calls.
    LineCounter counter;
    std::ostream transcript(&counter);
    std::istringstream scenario("disc 0:20 40:00 0:20\n"
                                "start\n"
                                "click Command1\n"
                                "advance 2000\n"
                                "click cmd_rep\n"
                                "click lbl1(2)\n"
                                "advance 5000\n"
                                "at 1000 click cmd_rep\n"
                                "click cmd_rep\n");
    ScenarioRunner runner(scenario, transcript);
    runner.run();

    EXPECT_GT(counter.lines, 8000);
    EXPECT_EQ(runner.player().form.cmd_rep.caption(), "Start Repeat"); // the third click came
    EXPECT_TRUE(runner.player().recorder.calls().empty());
    EXPECT_TRUE(runner.player().toolkit.messageBoxes().empty());
}

// Writes what it is told, one word each.
class ActionLog : public ScenarioObserver {
public:
    std::string log;
    HeadlessPlayer* player = nullptr;

    void playerBuilt(HeadlessPlayer& built) override
    {
        player = &built;
        log += "built ";
    }
    void actionStarts(const ScenarioAction& action, bool queued) override
    {
        log += (queued ? "(" : "") + std::string(action.verb) + std::to_string(action.line) + " ";
    }
    void actionEnded(const ScenarioAction& action, bool queued) override
    {
        log += "/" + std::string(action.verb) + (queued ? ") " : " ");
    }
};

TEST(ScenarioRunner, AnObserverSeesThePlayerBuiltAndEveryActionAsItRuns)
{
    ActionLog observer;
    std::istringstream scenario("disc 3:00\nstart\nat 500 keyclick Command5\nadvance 1000\n");
    ScenarioRunner runner(scenario, observer);
    EXPECT_EQ(observer.log, "built ");
    runner.run();
    // The queued click runs inside the advance that reaches it.
    EXPECT_EQ(observer.log, "built start2 /start at3 /at advance4 (keyclick3 /keyclick) /advance ");
    EXPECT_EQ(observer.player, &runner.player());
}

TEST(ScenarioRunner, TheToolRefusesABadTimeWithOneLineAndStatus2)
{
    const std::string command =
        "printf 'start\\nadvance 9223372036854775807\\n' | " + std::string(SPINDL_SCENARIO_TOOL) + " - 2>&1 >/dev/null";
    FILE* tool = popen(command.c_str(), "r");
    ASSERT_NE(tool, nullptr);
    std::string errors;
    char chunk[256];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, tool)) > 0;) errors.append(chunk, n);
    const int status = pclose(tool);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(errors.find("spindl-scenario: -: line 2: 9223372036854775807 ms lies past"), 0u) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

} // namespace
} // namespace spindl
