/*
 * Runs one scenario under a watcher and turns the first failed check or scenario error into a
 * finding. Before the run it reads the scenario text for the longest disc that can play, which
 * goes into the watcher's limits.
 */
#include "tools/soak/Session.h"

#include "drive/CdFormat.h"
#include "drive/disc/BuiltInDisc.h"
#include "tools/scenario/Scenario.h"

#include <algorithm>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace spindl::soak {

namespace {

Milliseconds playingTime(const TraySlot& slot)
{
    if (!slot) return Milliseconds(0);
    // Multiplying first keeps the part of a second: at CD audio's 75 frames a second, 100 frames
    // give 1333 ms, not 1000.
    return Milliseconds(slot->leadOut() * 1000 / cd::framesPerSecond);
}

} // namespace

Milliseconds longestDisc(std::string_view scenario)
{
    std::istringstream lines{std::string(scenario)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verb;
        // Blank lines and other verbs are passed over; the first "disc" line decides.
        if (!(words >> verb) || verb != "disc") continue;
        std::vector<std::string> lengths;
        for (std::string length; words >> length;) lengths.push_back(length);
        if (lengths.empty()) return Milliseconds(0); // an empty tray
        return playingTime(tocOfLengths({lengths.begin(), lengths.end()}));
    }
    Milliseconds longest{0};
    for (const TraySlot& slot : builtInDiscs()) longest = std::max(longest, playingTime(slot));
    return longest;
}

std::optional<Finding> runChecked(std::string_view scenario, const SessionOptions& options)
{
    // A copy, so the caller's options keep their own longestDisc.
    Limits limits = options.limits;
    limits.longestDisc = longestDisc(scenario);
    Watcher watcher(*options.handlers, limits, options.plant);
    std::istringstream in{std::string(scenario)};
    try {
        ScenarioRunner runner(in, watcher);
        runner.run();
    } catch (const CheckFailed& failed) {
        return failed.finding;
    } catch (const ScenarioError& error) {
        return Finding{std::string(check::scenario), error.what(), error.line, {}};
    }
    return std::nullopt;
}

} // namespace spindl::soak
