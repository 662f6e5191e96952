/*
 * Runs a batch of generated sessions and sorts their failures into known and unexpected ones.
 * runSoak first collects the outcomes by seed and prints only when the batch is over. A failure
 * that is not listed, or that differs from its listing, can then be cut down by shrinkFailure,
 * which tries its candidates through the same isolated runs, and is written out as a scenario
 * file.
 */
#include "tools/soak/Soak.h"

#include "tools/soak/Generator.h"
#include "tools/soak/Isolation.h"
#include "tools/soak/Session.h"
#include "tools/soak/Shrinker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace spindl::soak {

namespace {

// Counts newlines, so text after the last one is not counted. shrink ends each line it keeps with
// a newline, which makes its count exact.
int lineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

std::string shrinkFailure(const std::string& scenario, const Finding& failure, const SoakOptions& options)
{
    const TryAll tryAll = [&](const std::vector<std::string>& candidates) {
        // Sized before the run and filled by index, so outcomes[i] belongs to candidates[i];
        // shrink finds the chunk to drop by that position.
        std::vector<Outcome> outcomes(candidates.size());
        runIsolated(
            candidates.size(), options.jobs, options.watchdogSeconds,
            [&](std::size_t i) { return runChecked(candidates[i]); },
            [&](std::size_t i, const Outcome& outcome) { outcomes[i] = outcome; });
        return outcomes;
    };
    return shrink(scenario, failure, tryAll);
}

std::map<std::uint64_t, std::string> readKnownFailures(std::istream& list)
{
    std::map<std::uint64_t, std::string> known;
    int number = 0;
    for (std::string line; std::getline(list, line);) {
        ++number;
        // Without a '#', find gives npos and substr takes the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::uint64_t seed = 0;
        std::string check;
        if (!(words >> seed)) {
            // The failed read of the seed leaves the stream failed, so it is cleared before
            // looking for a word: "abc" is an error, an empty line is skipped.
            if (words.clear(), words >> check) throw std::runtime_error("line " + std::to_string(number) + ": no seed");
            continue; // blank or a comment
        }
        if (!(words >> check)) throw std::runtime_error("line " + std::to_string(number) + ": no check");
        // A seed listed twice keeps the check of its later line.
        known[seed] = check;
    }
    return known;
}

int runSoak(const SoakOptions& options, std::ostream& out)
{
    std::map<std::uint64_t, Outcome> outcomes; // by seed, so they print in order
    runIsolated(
        static_cast<std::size_t>(options.sessions), options.jobs, options.watchdogSeconds,
        [&](std::size_t i) { return runChecked(generateSession(options.seed + i)); },
        [&](std::size_t i, const Outcome& outcome) { outcomes[options.seed + i] = outcome; });

    int failed = 0;
    int knownFailed = 0;
    int unexpected = 0;
    for (const auto& [seed, outcome] : outcomes) {
        const auto known = options.known.find(seed);
        const bool expected = known != options.known.end() && outcome && outcome->check == known->second;
        if (known != options.known.end() && !expected) {
            ++unexpected;
            out << "seed " << seed << ": listed as failing " << known->second << ", and now "
                << (outcome ? "fails " + outcome->check : std::string("clean")) << ": the list needs mending\n";
        }
        if (!outcome) continue;
        ++failed;
        if (expected) {
            ++knownFailed;
            out << "seed " << seed << ": " << outcome->check << " (known) at line " << outcome->line << ": "
                << outcome->message << '\n';
            continue;
        }
        // A listed seed that fails another check was counted above, so it adds one to the result,
        // not two.
        if (known == options.known.end()) ++unexpected;
        out << "seed " << seed << ": " << outcome->check << " at line " << outcome->line << ": " << outcome->message
            << '\n';
        if (!options.shrink) continue;
        // The session's text was not kept. Building it again relies on generateSession giving the
        // same text for the same seed.
        const std::string scenario = generateSession(seed);
        const std::string shrunk = shrinkFailure(scenario, *outcome, options);
        std::filesystem::create_directories(options.outDir);
        const std::string path =
            (std::filesystem::path(options.outDir) / ("seed-" + std::to_string(seed) + "-" + outcome->check + ".scn"))
                .string();
        // The temporary stream closes at the end of this statement, before the path is printed.
        std::ofstream(path) << "# spindl-soak: seed " << seed << " fails " << outcome->check
                            << "; spindl-soak --replay runs it under the checks\n"
                            << shrunk;
        out << "  shrunk from " << lineCount(scenario) << " to " << lineCount(shrunk) << " lines: " << path << " ("
            << outcome->check << ")\n";
    }
    out << "spindl-soak: " << options.sessions << " sessions from seed " << options.seed << ": "
        << options.sessions - failed << " clean, " << failed << " failed";
    if (knownFailed > 0) out << " (" << knownFailed << " of them known)";
    out << '\n';
    return unexpected;
}

} // namespace spindl::soak
