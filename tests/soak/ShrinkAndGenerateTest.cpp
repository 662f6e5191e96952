// Sessions are the same for the same seed and run as scenarios; a failing
// one shrinks to a few lines that fail the same check again.
#include "tools/soak/Generator.h"
#include "tools/soak/Session.h"
#include "tools/soak/Shrinker.h"

#include "tools/headless_player/HeadlessPlayer.h"
#include "tools/scenario/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace spindl::soak {
namespace {

TEST(Generator, ASeedGivesOneSessionThatTheRunnerTakes)
{
    EXPECT_EQ(generateSession(7), generateSession(7));
    EXPECT_NE(generateSession(7), generateSession(8));
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const std::string session = generateSession(seed);
        const auto lines = std::count(session.begin(), session.end(), '\n');
        EXPECT_GE(lines, 150) << seed;
        std::istringstream in(session);
        std::ostringstream out;
        EXPECT_NO_THROW(ScenarioRunner(in, out)) << seed; // every line reads
    }
}

// Next shows an extra error box while shuffle is on: found only by a
// session that shuffles and then clicks next.
SessionOptions nextFaultyWhileShuffling()
{
    SessionOptions options;
    options.plant = [](HeadlessPlayer& p) {
        p.form.Command6.onClick = [&p, original = p.form.Command6.onClick] {
            original();
            if (p.form.ShuffleFlag) p.toolkit.messageBox("Error", "Something is Wrong.");
        };
    };
    return options;
}

TEST(Shrinker, LeavesAFewLinesThatFailTheSameCheck)
{
    // The first 100 lines of a session that meets the fault (a whole one
    // takes long to shrink under the sanitizers).
    const SessionOptions faulty = nextFaultyWhileShuffling();
    std::string session;
    for (std::uint64_t seed = 1; seed <= 100 && session.empty(); ++seed) {
        std::string candidate = generateSession(seed);
        std::size_t end = 0;
        for (int line = 0; line < 100 && end != std::string::npos; ++line) end = candidate.find('\n', end + 1);
        candidate = candidate.substr(0, end == std::string::npos ? end : end + 1);
        const auto found = runChecked(candidate, faulty);
        if (found && found->check == check::errorBoxes && !runChecked(candidate)) session = candidate;
    }
    ASSERT_FALSE(session.empty()) << "no session of the first 100 seeds meets the fault";

    const TryAll inProcess = [&](const std::vector<std::string>& candidates) {
        std::vector<Outcome> outcomes;
        for (const std::string& candidate : candidates) outcomes.push_back(runChecked(candidate, faulty));
        return outcomes;
    };
    const std::string shrunk = shrink(session, *runChecked(session, faulty), inProcess);

    const auto lines = std::count(shrunk.begin(), shrunk.end(), '\n');
    EXPECT_LE(lines, 8) << shrunk;
    EXPECT_NE(shrunk.find("start\n"), std::string::npos) << shrunk;
    EXPECT_NE(shrunk.find("cmd_shuf"), std::string::npos) << shrunk;
    EXPECT_NE(shrunk.find("Command6"), std::string::npos) << shrunk;

    // The runner replays it, and it fails as the session did, by the fault.
    EXPECT_NO_THROW(runScenario(shrunk)) << shrunk;
    const auto found = runChecked(shrunk, faulty);
    ASSERT_TRUE(found.has_value()) << shrunk;
    EXPECT_EQ(found->check, check::errorBoxes);
    EXPECT_EQ(runChecked(shrunk), std::nullopt) << shrunk;
}

TEST(Shrinker, KeepsTheDiscAndStartAndDropsWhatTheFailureDoesNotNeed)
{
    // A fake run: the failure needs lines "b" and "d".
    const std::string scenario = "disc 3:00\na\nstart\nb\nc\nd\ne\nf\ng\n";
    const TryAll needsBAndD = [](const std::vector<std::string>& candidates) {
        std::vector<Outcome> outcomes;
        for (const std::string& c : candidates) {
            const bool fails = c.find("\nb\n") != std::string::npos && c.find("\nd\n") != std::string::npos;
            outcomes.push_back(fails ? Outcome(Finding{"x", "", 0, ""}) : std::nullopt);
        }
        return outcomes;
    };
    EXPECT_EQ(shrink(scenario, Finding{"x", "", 0, ""}, needsBAndD), "disc 3:00\nstart\nb\nd\n");
    // Another check failing, or the same in another handler, is not the same failure.
    EXPECT_EQ(shrink(scenario, Finding{"y", "", 0, ""}, needsBAndD), scenario);
    EXPECT_EQ(shrink(scenario, Finding{"x", "", 0, "Command1_Click"}, needsBAndD), scenario);
}

} // namespace
} // namespace spindl::soak
