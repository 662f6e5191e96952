// spindl-bench: what the player costs against the floor of a Qt window.
// Starts the player and the two reference windows in turn, each with the
// same environment, and prints each figure's median, the player's ratio to
// the floor and to the empty window, and the goal. Where valgrind is
// installed it also counts instructions with callgrind. A held search is
// measured beside its floor in the same run, `--search-pairs` times each.
//   spindl-bench [--pairs N] [--search-pairs N] [--no-callgrind] [--default-source]
#include "bench/CallgrindDumps.h"
#include "bench/Desktop.h"
#include "bench/Process.h"
#include "bench/Table.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace spindl::bench;
using std::chrono::seconds;

constexpr const char* usage =
    "usage: spindl-bench [--pairs N] [--search-pairs N] [--no-callgrind] [--default-source]\n";
// The A-B pass timed for its CPU, and the shorter one counted under callgrind.
constexpr int passSeconds = 20;
constexpr int countedPassSeconds = 5;
// Goes to spindl-bench-drive as its COUNT and divides its dumps in addPlayingRows(); both must use
// the same number for the figure to be instructions per poll.
constexpr int drivePolls = 20000;
// How long each held search of the comparison with its floor lasts.
constexpr int searchSeconds = 15;

struct Options {
    int pairs = 15;
    int searchPairs = 3;
    bool callgrind = true;
    bool defaultSource = false;
};

// Nullopt means a command line that cannot be used, for which main() prints the usage. "--help"
// does not return: it ends the process here, before any helper is started.
std::optional<Options> readOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Without a following argument the test fails and the option falls through to the last
        // branch, so "--pairs" at the end is refused.
        if (option == "--pairs" && i + 1 < argc) {
            options.pairs = std::atoi(argv[++i]);
            // atoi gives 0 for text that is not a number, so this refuses "--pairs abc" as well as
            // zero and negative counts.
            if (options.pairs < 1) return std::nullopt;
        } else if (option == "--search-pairs" && i + 1 < argc) {
            options.searchPairs = std::atoi(argv[++i]);
            if (options.searchPairs < 1) return std::nullopt;
        } else if (option == "--no-callgrind") {
            options.callgrind = false;
        } else if (option == "--help") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else if (option == "--default-source") {
            options.defaultSource = true;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

void progress(const std::string& line)
{
    // Progress goes to stderr, which keeps stdout for the report alone when it is redirected to a
    // file.
    std::fprintf(stderr, "spindl-bench: %s\n", line.c_str());
}

// A run that went wrong ends the benchmark; thrown, so that the helpers
// started for it are ended on the way out.
[[noreturn]] void fail(const std::string& what, const Finished& run)
{
    // The order matters: a program that did not start has no meaningful status, nor has one that
    // ran out of time, so the status is named only when neither holds.
    const std::string why = !run.started   ? "could not start"
                            : run.timedOut ? "did not end in time"
                                           : "ended with status " + std::to_string(run.status);
    throw std::runtime_error(what + " " + why + "\n" + run.out + run.err);
}

// The `key=value` fields of the first line of `out` that starts with
// `tag`; a field named `last` takes the rest of the line.
using Fields = std::map<std::string, std::string>;
// With tag "repeat" and last "end", the line "repeat polls=400 end=not stopped" gives polls "400"
// and end "not stopped". Without `last`, the value of end would break off at the space. Nullopt
// means no line has the tag; a line with the tag but no fields gives an empty map.
std::optional<Fields> lineFields(const std::string& out, const std::string& tag, const std::string& last = "")
{
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // The space after the tag makes it match as a whole word: "tick" does not take a line that
        // starts with "ticks".
        if (line.rfind(tag + " ", 0) != 0) continue;
        Fields fields;
        std::string rest = line.substr(tag.size() + 1);
        if (!last.empty()) {
            const auto at = rest.find(" " + last + "=");
            if (at != std::string::npos) {
                // The 2 skips the space before the name and the '=' after it. The field is then
                // cut off, so that the word loop below does not split its text.
                fields[last] = rest.substr(at + last.size() + 2);
                rest.erase(at);
            }
        }
        std::istringstream words(rest);
        std::string word;
        while (words >> word) {
            const auto equals = word.find('=');
            if (equals != std::string::npos) fields[word.substr(0, equals)] = word.substr(equals + 1);
        }
        return fields;
    }
    return std::nullopt;
}

// A missing field and one that is not a number both read as 0, so code that divides by a duration
// or a poll count from here tests it first.
double number(const Fields& fields, const std::string& name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? 0.0 : std::atof(found->second.c_str());
}

// Takes its own copy, since it has to sort. {3, 1, 2} gives 2; {4, 1, 2, 3} gives the mean of the
// middle two, 2.5; no values give 0.
double median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string times(double value)
{
    return fixed(value, 2) + "×";
}

std::string difference(double value)
{
    // snprintf writes the minus sign itself, so only the plus is added: 3 gives "+3", -2 gives
    // "-2".
    return (value > 0 ? "+" : "") + fixed(value, 0);
}

std::string verdict(bool met)
{
    return met ? "met" : "not met";
}

std::string percent(double part, double whole)
{
    // Both must be in the same unit: 40 ms of 20000 ms gives "0.20". An empty whole gives "0.00"
    // instead of a division by zero.
    return fixed(whole > 0 ? 100 * part / whole : 0, 2);
}

// One program of the comparison.
struct Program {
    // Also the key of Instructions::firstShow and the name of the program's callgrind file, so it
    // must be unique among the programs.
    std::string name;
    std::string path;
    Environment environment;
};

Finished runChecked(const std::string& what, const std::vector<std::string>& argv, const Environment& environment,
                    seconds limit)
{
    Finished run = runProgram(argv, environment, limit);
    // Whoever calls this gets only runs that succeeded, so the output can be parsed without
    // looking at the status again.
    if (!run.succeeded()) fail(what, run);
    return run;
}

Fields readLine(const std::string& what, const Finished& run, const std::string& tag, const std::string& last = "")
{
    auto fields = lineFields(run.out, tag, last);
    // A program can succeed and still not write its line. That ends the benchmark too, with the
    // text running on into fail()'s: the line is missing "and ended with status 0".
    if (!fields) fail(what + " wrote no \"" + tag + "\" line and", run);
    return *fields;
}

// The first-show figures of each program, one value a run.
struct ShowFigures {
    // Filled in step, one value each per pair, so the same index in two programs' figures means
    // the same pair. pairRatio() relies on that.
    std::vector<double> ms, rssKib, threads, libraries;
};
using Figure = std::vector<double> ShowFigures::*;

// One warm-up run each, then `pairs` runs each, the order turning with
// each pair.
std::vector<ShowFigures> firstShows(const std::vector<Program>& programs, int pairs)
{
    progress("one warm-up run of each program");
    // The figures of these runs are dropped. They bring the programs and their libraries into the
    // file cache, so the first measured pair does not pay for reading them from disk.
    for (const Program& program : programs) runChecked(program.name, {program.path}, program.environment, seconds(60));
    progress(std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs"));
    std::vector<ShowFigures> figures(programs.size());
    for (int pair = 0; pair < pairs; ++pair) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            // With three programs, pair 0 runs 0, 1, 2 and pair 1 runs 1, 2, 0, so no program
            // keeps the place after the same neighbour's start-up or the first place in a pair.
            const std::size_t which = (i + static_cast<std::size_t>(pair)) % programs.size();
            const Program& program = programs[which];
            const Fields fields = readLine(
                program.name, runChecked(program.name, {program.path}, program.environment, seconds(60)), "shown");
            // Stored by the program's own index, not by its turn, so the result keeps the order of
            // `programs`.
            ShowFigures& into = figures[which];
            into.ms.push_back(number(fields, "ms"));
            into.rssKib.push_back(number(fields, "rss_kib"));
            into.threads.push_back(number(fields, "threads"));
            into.libraries.push_back(number(fields, "libraries"));
        }
    }
    return figures;
}

// The median over the pairs of one program's figure over another's.
double pairRatio(const ShowFigures& of, const ShowFigures& over, Figure figure)
{
    // Dividing within a pair lets a slow spell of the machine that hits both programs cancel out.
    // Player 110 and 240 ms over floor 100 and 200 ms gives 1.1 and 1.2, so 1.15. This need not
    // equal the ratio of the two medians.
    std::vector<double> ratios;
    for (std::size_t pair = 0; pair < (of.*figure).size(); ++pair)
        ratios.push_back((of.*figure)[pair] / (over.*figure)[pair]);
    return median(ratios);
}

// Changes a copy, so the caller's environment stays free of the mode. With 0 seconds the pass
// length is not set here at all.
Environment withMode(Environment environment, const std::string& mode, int seconds = 0)
{
    environment.set("SPINDL_BENCH_MODE", mode);
    if (seconds > 0) environment.set("SPINDL_BENCH_PASS_SECONDS", std::to_string(seconds));
    return environment;
}

// A folder of its own for callgrind's files, removed with all in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp writes the real name over the X's, so it needs a string it may change and
        // exactly six of them at the end.
        std::string name = (std::filesystem::temp_directory_path() / "spindl-bench-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a folder for callgrind's files");
        path_ = name;
    }
    ~ScratchFolder()
    {
        // The form with an error code does not throw for a file that cannot be removed; an
        // exception leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Two copies would own one folder, and the first to go would remove it under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs programs under callgrind, each into files of its own.
class Callgrind {
public:
    explicit Callgrind(std::string valgrind) : valgrind_(std::move(valgrind)) {}

    // Runs `argv` under callgrind, collecting from the start or only where the
    // program asks; returns its dumps, and its output in `run`.
    std::map<std::string, long long> dumps(const std::string& name, const std::vector<std::string>& argv,
                                           const Environment& environment, bool collectAtStart, Finished& run) const
    {
        // The name sets the files apart in the one folder, so each call needs a different one: a
        // second run under the same name would mix its dumps with the first's.
        const std::string outFile = folder_.path() + "/" + name + ".out";
        std::vector<std::string> command{valgrind_, "--tool=callgrind", "--callgrind-out-file=" + outFile};
        // Counting then starts switched off, and only what the program brackets with
        // CALLGRIND_TOGGLE_COLLECT is counted.
        if (!collectAtStart) command.push_back("--collect-atstart=no");
        // Valgrind takes its own options only before the program's path; what follows belongs to
        // the program.
        command.insert(command.end(), argv.begin(), argv.end());
        // Five minutes, against one or two for most native runs, because a program runs many times
        // slower under callgrind.
        run = runChecked(name + " under callgrind", command, environment, seconds(300));
        return readCallgrindDumps(outFile);
    }

private:
    std::string valgrind_;
    ScratchFolder folder_;
};

long long dumped(const std::map<std::string, long long>& dumps, const std::string& name, const std::string& what)
{
    // A missing dump is an error and not a zero, which would pass for a very good figure.
    const auto found = dumps.find(name);
    if (found == dumps.end()) throw std::runtime_error(what + " wrote no callgrind dump \"" + name + "\"");
    return found->second;
}

// What callgrind counted.
struct Instructions {
    std::map<std::string, long long> firstShow; // by program name
    // Counted from zero here, while the dumps are named from "tick 1": ticks[4] is tick 5.
    std::vector<double> ticks;                  // from the first tick after Play
    // Stays 0 when the pass reports no polls, and the table then leaves its row out.
    double aPassPoll = 0;
    std::map<std::string, long long> drivePolls; // by the drive program's measurement
};

Instructions countInstructions(const std::string& valgrind, const std::vector<Program>& programs,
                               const std::string& drivePath)
{
    // Its folder goes when this function returns. By then the dumps have been read into maps, so
    // nothing refers to the files.
    const Callgrind callgrind(valgrind);
    const Program& player = programs[0];
    Instructions counted;
    Finished run;
    // Just the player, the floor and the empty window, the first three by order; the player on its
    // default source, when asked for, comes fourth and is not counted.
    for (std::size_t i = 0; i < 3; ++i) {
        progress("callgrind: " + programs[i].name + " to its first show");
        // Counts from the first instruction, since the start-up is itself what is measured; the
        // runs below start with counting off.
        const auto dumps = callgrind.dumps(programs[i].name, {programs[i].path}, programs[i].environment, true, run);
        counted.firstShow[programs[i].name] = dumped(dumps, "first show", programs[i].name);
    }

    progress("callgrind: refresh ticks after Play");
    const auto tickDumps = callgrind.dumps("ticks", {player.path}, withMode(player.environment, "ticks"), false, run);
    // The program says how many ticks it dumped, so the loop below asks for exactly "tick 1" to
    // "tick n" and any gap ends the benchmark.
    const int ticks = static_cast<int>(number(readLine("the refresh ticks", run, "ticks"), "n"));
    for (int tick = 1; tick <= ticks; ++tick)
        counted.ticks.push_back(
            static_cast<double>(dumped(tickDumps, "tick " + std::to_string(tick), "the refresh ticks")));

    progress("callgrind: an A-B pass of " + std::to_string(countedPassSeconds) + " s (as long again to mark B)");
    const auto passDumps =
        callgrind.dumps("pass", {player.path}, withMode(player.environment, "repeat", countedPassSeconds), false, run);
    const double polls = number(readLine("the A-B pass", run, "repeat", "end"), "polls");
    // The dump covers the whole pass, so 1,000,000 instructions over 50 polls give 20,000 a poll.
    // The count of polls comes from this same run, not from the longer native pass.
    if (polls > 0) counted.aPassPoll = static_cast<double>(dumped(passDumps, "repeat pass", "the A-B pass")) / polls;

    progress("callgrind: the drive polls");
    counted.drivePolls =
        callgrind.dumps("drive", {drivePath, std::to_string(drivePolls)}, player.environment, false, run);
    return counted;
}

void addFirstShowRows(Table& table, const std::vector<ShowFigures>& figures, const Instructions& counted)
{
    // By position, so the order of the programs in benchmark() must stay player, floor, empty.
    const ShowFigures &player = figures[0], &floor = figures[1], &empty = figures[2];
    const double time = pairRatio(player, floor, &ShowFigures::ms);
    table.add({"Start to first show, ms", fixed(median(player.ms), 1), fixed(median(floor.ms), 1),
               fixed(median(empty.ms), 1), times(time), times(pairRatio(player, empty, &ShowFigures::ms)),
               "≤ 1.15× the floor", verdict(time <= 1.15)});
    // Empty when callgrind did not run; the row is then left out instead of showing zeros.
    if (!counted.firstShow.empty()) {
        const auto millions = [&](const char* name) { return static_cast<double>(counted.firstShow.at(name)) / 1e6; };
        // A plain ratio, since callgrind ran each program once and there are no pairs to take a
        // median over.
        const double instructions = millions("player") / millions("floor");
        table.add({"Start to first show, M instructions (callgrind, one run)", fixed(millions("player"), 1),
                   fixed(millions("floor"), 1), fixed(millions("empty"), 1), times(instructions),
                   times(millions("player") / millions("empty")), "≤ 1.15× the floor", verdict(instructions <= 1.15)});
    }
    const auto mib = [](const ShowFigures& of) { return fixed(median(of.rssKib) / 1024, 1); };
    const double memory = pairRatio(player, floor, &ShowFigures::rssKib);
    table.add({"Peak resident memory at first show, MiB", mib(player), mib(floor), mib(empty), times(memory),
               times(pairRatio(player, empty, &ShowFigures::rssKib)), "≤ 1.05× the floor", verdict(memory <= 1.05)});
    const auto countRow = [&](const char* name, Figure figure) {
        // Counts are compared by difference, not ratio: 92 libraries against the floor's 90 shows
        // "+2" and misses the goal, while having fewer than the floor meets it.
        const double beyondFloor = median(player.*figure) - median(floor.*figure);
        table.add({name, fixed(median(player.*figure), 0), fixed(median(floor.*figure), 0),
                   fixed(median(empty.*figure), 0), difference(beyondFloor),
                   difference(median(player.*figure) - median(empty.*figure)), "none beyond the floor",
                   verdict(beyondFloor <= 0)});
    };
    countRow("Shared libraries at first show", &ShowFigures::libraries);
    countRow("Threads at first show", &ShowFigures::threads);
}

// A row of the player alone.
void addPlayerRow(Table& table, const std::string& figure, const std::string& value, const std::string& goal = "",
                  std::optional<bool> met = std::nullopt)
{
    // Dashes stand in for the reference windows, which have no such figure; without `met` the
    // verdict cell stays blank, for rows that have no goal.
    table.add({figure, value, "–", "–", "", "", goal, met ? verdict(*met) : ""});
}

void addPlayingRows(Table& table, const Fields& repeat, const Instructions& counted)
{
    const std::vector<double>& ticks = counted.ticks;
    // The steady figure skips the first four ticks, so it needs a fifth; with three, begin() + 4
    // would lie past the end of the vector.
    if (ticks.size() >= 5) {
        const double steady = median(std::vector<double>(ticks.begin() + 4, ticks.end())) / 1000;
        // Includes the first four ticks, so work done once just after Play shows here even though
        // the steady median leaves it out.
        const double largest = *std::max_element(ticks.begin(), ticks.end()) / 1000;
        const std::string count = std::to_string(ticks.size());
        addPlayerRow(table,
                     "Refresh tick while playing, k instructions: steady (median of ticks 5–" + count + " after Play)",
                     fixed(steady, 1), "≤ 40 k", steady <= 40);
        addPlayerRow(table, "Refresh tick while playing, k instructions: the largest of ticks 1–" + count,
                     fixed(largest, 1), "≤ 100 k", largest <= 100);
    }
    const double passMs = number(repeat, "pass_ms");
    const double cpuMs = number(repeat, "cpu_ms");
    // At 20 s the goal of 0.2 % allows 40 ms of CPU time. A pass of no length counts as not met,
    // and the test in front also keeps the division from zero.
    addPlayerRow(table, "CPU during an A-B repeat pass of " + std::to_string(passSeconds) + " s, % of a core",
                 percent(cpuMs, passMs), "≤ 0.2 %", passMs > 0 && 100 * cpuMs / passMs <= 0.2);
    // Times 1000 because the pass is in milliseconds: 400 polls in 20000 ms is 20 a second.
    addPlayerRow(table, "Mode polls a second during the pass",
                 fixed(passMs > 0 ? number(repeat, "polls") * 1000 / passMs : 0, 0));
    if (counted.aPassPoll > 0)
        addPlayerRow(table,
                     "Instructions a poll during the pass (callgrind, a " + std::to_string(countedPassSeconds) +
                         " s pass)",
                     fixed(counted.aPassPoll, 0));
    const double playingMs = number(repeat, "playing_ms");
    const double playingCpuMs = number(repeat, "playing_cpu_ms");
    addPlayerRow(table, "CPU while playing before the pass (refresh and silent output), % of a core",
                 percent(playingCpuMs, playingMs), "≤ 0.2 %", playingMs > 0 && 100 * playingCpuMs / playingMs <= 0.2);
    if (!counted.drivePolls.empty()) {
        const auto perPoll = [&](const std::string& what) {
            // The names put together below must match the labels spindl-bench-drive dumps under,
            // letter for letter, such as "virtual drive, stopped"; otherwise dumped() throws.
            return fixed(static_cast<double>(dumped(counted.drivePolls, what, "spindl-bench-drive")) / drivePolls, 0);
        };
        for (const std::string drive : {"virtual", "audible"})
            addPlayerRow(table, "One drive poll, instructions: " + drive + " drive, stopped / playing",
                         perPoll(drive + " drive, stopped") + " / " + perPoll(drive + " drive, playing"));
    }
}

// A held search beside its floor, on one source: % of a core, the medians
// over the pairs.
struct HeldSearchFigures {
    std::string source;
    // The ratio is the median of the pairs' own ratios, so it can differ from player divided by
    // floor.
    double player = 0, floor = 0, ratio = 0;
};

// A disc image of two tracks of silence in `folder`: what the search costs
// beside its floor with a source that costs next to nothing to read.
std::string writeSilentImage(const std::string& folder)
{
    // The cue sheet names the image without a folder, so the two files must lie side by side.
    const std::string bin = folder + "/silence.bin", cue = folder + "/silence.cue";
    // CD audio has 75 sectors a second, so this is 45,000 sectors, and at 2352 bytes each the
    // image is 105,840,000 bytes long.
    constexpr long sectors = 2L * 5 * 60 * 75; // two tracks of five minutes
    // resize_file needs a file that exists, so an empty one is made first. The bytes it grows by
    // read as zeros, which are silent samples.
    std::ofstream(bin).close();
    std::filesystem::resize_file(bin, sectors * 2352);
    // The stream is a temporary, closed at the end of the statement, so the sheet is complete on
    // disk before its path is returned. Track 2 starts at five minutes, halfway through the image.
    std::ofstream(cue) << "FILE \"silence.bin\" BINARY\n"
                          "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 01 05:00:00\n";
    return cue;
}

// The player's held search (its `search` mode) and the floor's
// (spindl-bench-floor-search) in turn, `pairs` times, the order turning.
HeldSearchFigures heldSearch(const std::string& source, const Program& player, const Program& floor, int pairs)
{
    std::vector<double> players, floors, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        // Index 0 is the player and 1 the floor, whichever of them ran first.
        double percent[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            // Even pairs run the player first, odd pairs the floor.
            const int which = (turn + pair) % 2;
            const Program& program = which == 0 ? player : floor;
            const Fields held = readLine(
                program.name,
                runChecked(program.name, {program.path}, program.environment, seconds(searchSeconds + 60)), "search");
            const double heldMs = number(held, "held_ms");
            // 300 ms of CPU over a search held 15000 ms is 2 % of a core. The time the program
            // reports is used, not the nominal one, as the two may differ a little.
            percent[which] = heldMs > 0 ? 100 * number(held, "cpu_ms") / heldMs : 0;
        }
        players.push_back(percent[0]);
        floors.push_back(percent[1]);
        // A pair whose floor used no measurable CPU has no ratio, but its two percentages still
        // count in their medians.
        if (percent[1] > 0) ratios.push_back(percent[0] / percent[1]);
    }
    return {source, median(players), median(floors), median(ratios)};
}

std::vector<HeldSearchFigures> heldSearches(const std::string& folder, const Environment& common, int pairs)
{
    // Must outlive the runs below, which read the disc image from it.
    const ScratchFolder scratch;
    Environment onImage = common;
    // Replaces the virtual drive that `common` names, for the player's second round only; the
    // floor runs with the same environment in both.
    onImage.set("SPINDL_CDAUDIO", writeSilentImage(scratch.path()));
    Environment floorEnvironment = common;
    // The floor is given the length alone, without a mode, and the same length as the player's
    // search, so the two percentages compare.
    floorEnvironment.set("SPINDL_BENCH_PASS_SECONDS", std::to_string(searchSeconds));
    const Program floor{"spindl-bench-floor-search", folder + "/spindl-bench-floor-search", floorEnvironment};
    std::vector<HeldSearchFigures> figures;
    for (const auto& [source, environment] :
         {std::pair{std::string("the built-in discs"), common}, std::pair{std::string("a disc image"), onImage}}) {
        progress("a held search of " + std::to_string(searchSeconds) + " s beside its floor, on " + source + ", " +
                 std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs"));
        const Program player{"the held search", folder + "/spindl-bench-player",
                             withMode(environment, "search", searchSeconds)};
        figures.push_back(heldSearch(source, player, floor, pairs));
    }
    return figures;
}

void addHeldSearchRows(Table& table, const std::vector<HeldSearchFigures>& searches)
{
    for (const HeldSearchFigures& search : searches)
        table.add({"Forward search held " + std::to_string(searchSeconds) + " s, % of a core, on " + search.source,
                   fixed(search.player, 2), fixed(search.floor, 2), "", times(search.ratio), "", "≤ 0.7× the floor",
                   verdict(search.ratio <= 0.7)});
}

std::string programFolder()
{
    std::error_code error;
    // The link names the running executable, so the other programs are found beside it whatever
    // the current folder is. If it cannot be read, the current folder is tried.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

// Runs every measurement first and prints afterwards, so a run that fails leaves no half report on
// stdout. The runs follow one another and never overlap, since programs running side by side would
// disturb each other's times.
int benchmark(const Options& options)
{
    const std::string folder = programFolder();
    const std::string playerPath = folder + "/spindl-bench-player";
    const std::string drivePath = folder + "/spindl-bench-drive";
    for (const std::string& path : {playerPath, drivePath, folder + "/spindl-bench-floor",
                                    folder + "/spindl-bench-empty", folder + "/spindl-bench-floor-search"}) {
        // Checked before anything is started, so a missing program is reported at once and not
        // after minutes of runs.
        if (access(path.c_str(), X_OK) != 0)
            throw std::runtime_error(path + " is missing; build the bench folder first");
    }

    // The same environment for every program.
    Environment inherited = Environment::inherited();
    // Values left in the calling shell would otherwise reach programs that are meant to run
    // without them; withMode() and heldSearches() set the last two only where wanted.
    for (const char* name : {"BENCH_T0", "SPINDL_BENCH_MODE", "SPINDL_BENCH_PASS_SECONDS"}) inherited.unset(name);
    // Must live to the end of the function: its display and bus end with it, and `machineDefaults`
    // below refers into it.
    const Desktop desktop(inherited);
    const Environment& machineDefaults = desktop.environment();
    Environment common = machineDefaults;
    common.set("SPINDL_CDAUDIO", "virtual");
    common.set("SPINDL_AUDIO", "none");

    // The order is fixed: the counting and the table find player, floor and empty by the indexes
    // 0, 1 and 2.
    std::vector<Program> programs{{"player", playerPath, common},
                                  {"floor", folder + "/spindl-bench-floor", common},
                                  {"empty", folder + "/spindl-bench-empty", common}};
    // Added last so that the first three keep their places. It runs the same executable, but
    // without the two settings that choose the virtual drive and silent output.
    if (options.defaultSource) programs.push_back({"player (default source)", playerPath, machineDefaults});

    const std::vector<ShowFigures> figures = firstShows(programs, options.pairs);

    progress("an A-B repeat pass of " + std::to_string(passSeconds) + " s in the player (as long again to mark B)");
    // Marking B takes as long as the pass, so about 40 s are expected and the limit leaves room
    // for start-up.
    const Finished repeatRun =
        runChecked("the A-B repeat pass", {playerPath}, withMode(common, "repeat", passSeconds), seconds(120));
    const Fields repeat = readLine("the A-B repeat pass", repeatRun, "repeat", "end");

    const std::vector<HeldSearchFigures> searches = heldSearches(folder, common, options.searchPairs);

    progress("the drive polls");
    // Run without a COUNT, so the drive program uses its own default. Its lines are not parsed,
    // only printed as they are at the end.
    const Finished driveRun = runChecked("spindl-bench-drive", {drivePath}, common, seconds(120));

    const std::string valgrind = options.callgrind ? findInPath("valgrind") : "";
    // Without valgrind the empty counts stand in, and the table drops the rows that depend on
    // them.
    const Instructions counted = valgrind.empty() ? Instructions{} : countInstructions(valgrind, programs, drivePath);

    std::printf("SPINDL's cost against the floor of a Qt window\n\n");
    std::printf("programs: player = the player's own code (spindl-bench-player), its start-up boxes closed as they "
                "show; floor = one plain message box closed as it shows, then a window with one text label; "
                "empty = an empty QWidget window; all three built with the same flags\n");
    for (const std::string& note : desktop.notes()) std::printf("%s\n", note.c_str());
    std::printf("drive: SPINDL_CDAUDIO=virtual SPINDL_AUDIO=none for every program: the virtual drive, played "
                "silently, so the machine's drive and sound server are not in the figures\n");
    std::printf("runs: %d pair%s, after one warm-up run each, the order turning with each pair; a figure is the "
                "median over the pairs, a ratio the median of the pairs' ratios\n\n",
                options.pairs, options.pairs == 1 ? "" : "s");

    // Eight columns, the last without a heading for the verdict; rows that lack a figure fill its
    // cell with a blank or a dash to keep the goal and verdict in line.
    Table table({"Figure", "Player", "Floor", "Empty", "Player/floor", "Player/empty", "Goal", ""});
    addFirstShowRows(table, figures, counted);
    addPlayingRows(table, repeat, counted);
    addHeldSearchRows(table, searches);
    table.print(stdout);

    if (options.defaultSource) {
        // The fourth program, present only with this option; firstShows() keeps the programs'
        // order.
        const ShowFigures& own = figures[3];
        const auto setting = [&](const char* name) {
            const std::string value = machineDefaults.get(name);
            return std::string(name) + "=" + (value.empty() ? "(unset)" : value);
        };
        // The strings made for the arguments last until the whole call is over, so their c_str()
        // pointers hold while printf reads them.
        std::printf("\nthe player with the machine's default source (%s %s): start to first show %.1f ms (%s the "
                    "floor), peak resident %.1f MiB (%s the floor), %.0f libraries, %.0f threads\n",
                    setting("SPINDL_CDAUDIO").c_str(), setting("SPINDL_AUDIO").c_str(), median(own.ms),
                    times(pairRatio(own, figures[1], &ShowFigures::ms)).c_str(), median(own.rssKib) / 1024,
                    times(pairRatio(own, figures[1], &ShowFigures::rssKib)).c_str(), median(own.libraries),
                    median(own.threads));
    }
    if (!counted.ticks.empty()) {
        std::printf("\nrefresh ticks after Play, k instructions each:");
        for (double tick : counted.ticks) std::printf(" %.0f", tick / 1000);
        std::printf("\n");
    }
    // Said in the report, not thrown: the pass still has figures, but they may not cover what
    // their rows claim. A missing field counts the same as another ending.
    if (const auto end = repeat.find("end"); end == repeat.end() || end->second != "stopped")
        std::printf("\nthe A-B pass did not end with the drive stopped\n");
    std::printf("\nthe A-B pass run wrote:\n%s", repeatRun.out.c_str());
    std::printf("\nspindl-bench-drive, natively:\n%s", driveRun.out.c_str());
    if (options.callgrind && valgrind.empty()) std::printf("\nvalgrind is not installed: no instruction counts\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = readOptions(argc, argv);
    if (!options) {
        std::fputs(usage, stderr);
        // A command line that cannot be used gives 2 and a failed run 1, so a script can tell them
        // apart.
        return 2;
    }
    // Catching here makes sure the stack is unwound, so the display, the bus and the scratch
    // folders are cleaned up before the process ends; for an uncaught exception C++ does not
    // promise that.
    try {
        return benchmark(*options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "spindl-bench: %s\n", failure.what());
        return 1;
    }
}
