// spindl-soak: random user sessions on the whole headless player, every
// session checked as it runs; a failing one is shrunk to a short scenario.
//
//   spindl-soak [--sessions N] [--seed S] [--jobs N] [--out DIR] [--no-shrink] [--watchdog SECONDS]
//               [--known FILE]
//   spindl-soak --print SEED      writes the scenario of one session
//   spindl-soak --replay FILE     runs a scenario under the checks
#include "tools/soak/Generator.h"
#include "tools/soak/Isolation.h"
#include "tools/soak/Session.h"
#include "tools/soak/Soak.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Reads the command line and starts one of three kinds of run: a soak over many sessions, the
// replay of one scenario file, or the printing of one session's scenario. Options are taken from
// left to right into one SoakOptions, which the soak and the replay share. The exit code is 0 when
// nothing was found, 1 when a check failed, and 2 when the arguments or a named file could not be
// used.
constexpr std::string_view usage =
    "usage: spindl-soak [--sessions N] [--seed S] [--jobs N] [--out DIR] [--no-shrink] [--watchdog SECONDS]\n"
    "                   [--known FILE]\n"
    "       spindl-soak --print SEED\n"
    "       spindl-soak --replay FILE\n";

// Accepts the text only if the whole of it is a number that fits the type: "12x" stops at the x
// and is refused, as are an empty text and a leading space or plus sign. A refused text may still
// have changed `value`, as "12x" leaves 12 there, so callers must give up on false.
template <typename Number>
bool readNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

int replay(const std::string& path, const spindl::soak::SoakOptions& options)
{
    std::ifstream file(path);
    if (!file) {
        std::cerr << "spindl-soak: cannot read " << path << '\n';
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    const std::string scenario = text.str();
    spindl::soak::Outcome outcome;
    // Goes through the same isolation as the soak, so the watchdog time applies to a replay too.
    // The callbacks capture locals by reference; `outcome` stays empty unless a finding is handed
    // over.
    spindl::soak::runIsolated(
        1, 1, options.watchdogSeconds, [&](std::size_t) { return spindl::soak::runChecked(scenario); },
        [&](std::size_t, const spindl::soak::Outcome& o) { outcome = o; });
    if (!outcome) {
        std::cout << path << ": clean\n";
        return 0;
    }
    std::cout << path << ": " << outcome->check << " at line " << outcome->line << ": " << outcome->message << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    spindl::soak::SoakOptions options;
    std::string replayPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string_view value = hasValue ? argv[i + 1] : "";
        bool ok = true;
        if (option == "--no-shrink") {
            options.shrink = false;
            continue;
        }
        if (!hasValue)
            ok = false;
        else if (option == "--sessions")
            ok = readNumber(value, options.sessions) && options.sessions >= 0;
        else if (option == "--seed")
            ok = readNumber(value, options.seed);
        else if (option == "--jobs")
            ok = readNumber(value, options.jobs) && options.jobs >= 1;
        else if (option == "--watchdog")
            ok = readNumber(value, options.watchdogSeconds) && options.watchdogSeconds >= 1;
        else if (option == "--out")
            options.outDir = value;
        else if (option == "--replay")
            replayPath = value;
        else if (option == "--known") {
            // The list is read at once, so an unreadable or malformed one ends the program before
            // any session starts. Both cases share the message below.
            std::ifstream list{std::string(value)};
            try {
                if (!list) throw std::runtime_error("cannot read it");
                options.known = spindl::soak::readKnownFailures(list);
            } catch (const std::runtime_error& error) {
                std::cerr << "spindl-soak: " << value << ": " << error.what() << '\n';
                return 2;
            }
        } else if (option == "--print") {
            std::uint64_t seed = 0;
            if (!readNumber(value, seed))
                ok = false;
            else {
                // Prints and leaves right here: options after --print are not looked at.
                std::cout << spindl::soak::generateSession(seed);
                return 0;
            }
        } else
            ok = false;
        if (!ok) {
            std::cerr << usage;
            return 2;
        }
        // Steps over the value just used; --no-shrink has none and skips this by its `continue`.
        ++i;
    }
    // Waits until all options are read, so a --watchdog that follows --replay still counts.
    if (!replayPath.empty()) return replay(replayPath, options);
    return spindl::soak::runSoak(options, std::cout) == 0 ? 0 : 1;
}
