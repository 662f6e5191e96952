// spindl-bench: what the player costs against the floor of a Qt window.
// Starts the player and the two reference windows in turn, each with the
// same environment, and prints each figure's median, the player's ratio to
// the floor and to the empty window, and the goal. Where valgrind is
// installed it also counts instructions with callgrind.
//   spindl-bench [--pairs N] [--no-callgrind] [--default-source]
#include "bench/CallgrindDumps.h"
#include "bench/Process.h"
#include "bench/Table.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace spindl::bench;
using std::chrono::seconds;

constexpr const char* usage = "usage: spindl-bench [--pairs N] [--no-callgrind] [--default-source]\n";

struct Options {
    int pairs = 15;
    bool callgrind = true;
    bool defaultSource = false;
};

std::optional<Options> readOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--pairs" && i + 1 < argc) {
            options.pairs = std::atoi(argv[++i]);
            if (options.pairs < 1) return std::nullopt;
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
    std::fprintf(stderr, "spindl-bench: %s\n", line.c_str());
}

// A run that went wrong ends the benchmark; thrown, so that the helpers it
// started are ended on the way out.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what, const Finished& run)
{
    const std::string why = !run.started ? "could not start"
                            : run.timedOut ? "did not end in time"
                                           : "ended with status " + std::to_string(run.status);
    throw Failure(what + " " + why + "\n" + run.out + run.err);
}

// The `key=value` fields of the first line of `out` that starts with
// `tag`; a field named `last` takes the rest of the line.
std::optional<std::map<std::string, std::string>> lineFields(const std::string& out, const std::string& tag,
                                                              const std::string& last = "")
{
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(tag + " ", 0) != 0) continue;
        std::map<std::string, std::string> fields;
        std::string rest = line.substr(tag.size() + 1);
        if (!last.empty()) {
            const auto at = rest.find(" " + last + "=");
            if (at != std::string::npos) {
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

double number(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? 0.0 : std::atof(found->second.c_str());
}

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

std::string ratio(double value)
{
    return fixed(value, 2) + "×";
}

std::string difference(double value)
{
    return (value > 0 ? "+" : "") + fixed(value, 0);
}

std::string verdict(bool met)
{
    return met ? "met" : "not met";
}

// One program of the comparison.
struct Program {
    std::string name;
    std::string path;
    Environment environment;
};

// The figures of the first show, one list per figure, a value a run.
struct ShowFigures {
    std::vector<double> ms, rssKib, threads, libraries;
};

std::map<std::string, std::string> runShown(const Program& program)
{
    const Finished run = runProgram({program.path}, program.environment, seconds(60));
    if (!run.succeeded()) fail(program.name, run);
    auto fields = lineFields(run.out, "shown");
    if (!fields) fail(program.name + " (no \"shown\" line)", run);
    return *fields;
}

class Callgrind {
public:
    Callgrind(std::string valgrind, std::string folder) : valgrind_(std::move(valgrind)), folder_(std::move(folder)) {}

    // Runs `argv` under callgrind, collecting from the start or only where the
    // program asks; returns its dumps, and its output in `run`.
    std::map<std::string, long long> dumps(const std::string& name, const std::vector<std::string>& argv,
                                           const Environment& environment, bool collectAtStart, Finished& run) const
    {
        const std::string outFile = folder_ + "/" + name + ".out";
        std::vector<std::string> command{valgrind_, "--tool=callgrind", "--callgrind-out-file=" + outFile};
        if (!collectAtStart) command.push_back("--collect-atstart=no");
        command.insert(command.end(), argv.begin(), argv.end());
        run = runProgram(command, environment, seconds(300));
        if (!run.succeeded()) fail(name + " under callgrind", run);
        return readCallgrindDumps(outFile);
    }

private:
    std::string valgrind_;
    std::string folder_;
};

long long dumped(const std::map<std::string, long long>& dumps, const std::string& name, const std::string& what)
{
    const auto found = dumps.find(name);
    if (found == dumps.end()) throw Failure(what + " wrote no callgrind dump \"" + name + "\"");
    return found->second;
}

std::string programFolder()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

// A folder of its own for callgrind's files, removed with all in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char name[] = "/tmp/spindl-bench-XXXXXX";
        if (mkdtemp(name) == nullptr) throw Failure("cannot make a folder in /tmp");
        path_ = name;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

int benchmark(const Options& options)
{
    const std::string folder = programFolder();
    const std::string playerPath = folder + "/spindl-bench-player";
    const std::string drivePath = folder + "/spindl-bench-drive";
    for (const std::string& path :
         {playerPath, drivePath, folder + "/spindl-bench-floor", folder + "/spindl-bench-empty"}) {
        if (access(path.c_str(), X_OK) != 0) throw Failure(path + " is missing; build the bench folder first");
    }

    // The same environment for every program.
    Environment common = Environment::inherited();
    for (const char* name : {"BENCH_T0", "SPINDL_BENCH_MODE", "SPINDL_BENCH_PASS_SECONDS"}) common.unset(name);
    std::vector<std::string> notes;

    std::unique_ptr<Helper> xServer;
    if (!common.get("DISPLAY").empty()) {
        notes.push_back("display: DISPLAY=" + common.get("DISPLAY") + ", as this shell has it");
    } else if (const std::string xvfb = findInPath("Xvfb"); !xvfb.empty()) {
        std::string display;
        xServer = Helper::start({xvfb, "-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                                common, seconds(20), display);
        if (!xServer) throw Failure("Xvfb did not start");
        common.set("DISPLAY", ":" + display);
        common.set("QT_QPA_PLATFORM", "xcb");
        notes.push_back("display: Xvfb :" + display + ", started by the benchmark");
    } else {
        common.set("QT_QPA_PLATFORM", "offscreen");
        notes.push_back("display: none, and no Xvfb: QT_QPA_PLATFORM=offscreen, so no X server is in the figures");
    }
    std::unique_ptr<Helper> bus;
    if (!common.get("DBUS_SESSION_BUS_ADDRESS").empty()) {
        notes.push_back("session bus: this shell's");
    } else if (const std::string daemon = findInPath("dbus-daemon"); !daemon.empty()) {
        std::string address;
        bus = Helper::start({daemon, "--session", "--nofork", "--print-address={fd}"}, common, seconds(20), address);
        if (bus) {
            common.set("DBUS_SESSION_BUS_ADDRESS", address);
            notes.push_back("session bus: a private one, started by the benchmark, as a desktop has one");
        }
    }
    if (!bus && common.get("DBUS_SESSION_BUS_ADDRESS").empty()) notes.push_back("session bus: none");

    const Environment machineDefaults = common;
    common.set("SPINDL_CDAUDIO", "virtual");
    common.set("SPINDL_AUDIO", "none");
    notes.push_back("drive: SPINDL_CDAUDIO=virtual SPINDL_AUDIO=none for every program: the virtual drive, played "
                    "silently, so the machine's drive and sound server are not in the figures");

    std::vector<Program> programs{{"player", playerPath, common},
                                  {"floor", folder + "/spindl-bench-floor", common},
                                  {"empty", folder + "/spindl-bench-empty", common}};
    if (options.defaultSource) programs.push_back({"player (default source)", playerPath, machineDefaults});

    // --- Start to first show -------------------------------------------------
    progress("one warm-up run of each program");
    for (const Program& program : programs) runShown(program);
    progress(std::to_string(options.pairs) + " pairs");
    std::vector<ShowFigures> figures(programs.size());
    for (int pair = 0; pair < options.pairs; ++pair) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const std::size_t which = (i + static_cast<std::size_t>(pair)) % programs.size();
            const auto fields = runShown(programs[which]);
            ShowFigures& into = figures[which];
            into.ms.push_back(number(fields, "ms"));
            into.rssKib.push_back(number(fields, "rss_kib"));
            into.threads.push_back(number(fields, "threads"));
            into.libraries.push_back(number(fields, "libraries"));
        }
    }
    // Per pair: the player's figure over another program's.
    const auto pairRatio = [&](std::vector<double> ShowFigures::*figure, std::size_t of, std::size_t over) {
        std::vector<double> ratios;
        for (std::size_t pair = 0; pair < (figures[of].*figure).size(); ++pair)
            ratios.push_back((figures[of].*figure)[pair] / (figures[over].*figure)[pair]);
        return median(ratios);
    };

    // --- The A-B repeat pass -------------------------------------------------
    progress("an A-B repeat pass of 20 s in the player (20 s of play to mark B, then the pass)");
    Environment repeatEnvironment = common;
    repeatEnvironment.set("SPINDL_BENCH_MODE", "repeat");
    const Finished repeatRun = runProgram({playerPath}, repeatEnvironment, seconds(120));
    if (!repeatRun.succeeded()) fail("the A-B repeat pass", repeatRun);
    const auto repeat = lineFields(repeatRun.out, "repeat", "end");
    if (!repeat) fail("the A-B repeat pass (no \"repeat\" line)", repeatRun);

    // --- The drive polls, natively -------------------------------------------
    progress("the drive polls");
    const Finished driveRun = runProgram({drivePath}, common, seconds(120));
    if (!driveRun.succeeded()) fail("spindl-bench-drive", driveRun);

    // --- Instructions under callgrind ----------------------------------------
    const std::string valgrind = options.callgrind ? findInPath("valgrind") : "";
    std::map<std::string, long long> shownInstructions;
    std::vector<double> tickInstructions;
    double passInstructionsPerPoll = 0;
    constexpr int drivePolls = 20000;
    std::map<std::string, long long> driveDumps;
    std::optional<ScratchFolder> scratch;
    if (!valgrind.empty()) {
        scratch.emplace();
        const Callgrind callgrind(valgrind, scratch->path());
        Finished run;
        for (std::size_t i = 0; i < 3; ++i) {
            progress("callgrind: " + programs[i].name + " to its first show");
            const auto dumps = callgrind.dumps(programs[i].name, {programs[i].path}, common, true, run);
            shownInstructions[programs[i].name] = dumped(dumps, "first show", programs[i].name);
        }
        progress("callgrind: 15 refresh ticks after Play");
        Environment ticks = common;
        ticks.set("SPINDL_BENCH_MODE", "ticks");
        const auto tickDumps = callgrind.dumps("ticks", {playerPath}, ticks, false, run);
        for (int tick = 1; tick <= 15; ++tick)
            tickInstructions.push_back(
                static_cast<double>(dumped(tickDumps, "tick " + std::to_string(tick), "the refresh ticks")));
        progress("callgrind: an A-B pass of 5 s (5 s of play to mark B, then the pass)");
        Environment pass = repeatEnvironment;
        pass.set("SPINDL_BENCH_PASS_SECONDS", "5");
        const auto passDumps = callgrind.dumps("pass", {playerPath}, pass, false, run);
        const auto passLine = lineFields(run.out, "repeat", "end");
        if (!passLine || number(*passLine, "polls") <= 0) fail("the A-B pass under callgrind", run);
        passInstructionsPerPoll =
            static_cast<double>(dumped(passDumps, "repeat pass", "the A-B pass")) / number(*passLine, "polls");
        progress("callgrind: the drive polls");
        driveDumps = callgrind.dumps("drive", {drivePath, std::to_string(drivePolls)}, common, false, run);
    }

    // --- The table -----------------------------------------------------------
    std::printf("SPINDL's cost against the floor of a Qt window\n\n");
    std::printf("programs: player = the player's own code (spindl-bench-player), its start-up boxes closed as they "
                "show; floor = one plain message box closed as it shows, then a window with one text label; "
                "empty = an empty QWidget window; all three built with the same flags\n");
    for (const std::string& note : notes) std::printf("%s\n", note.c_str());
    std::printf("runs: %d pairs, after one warm-up run each, the order turning with each pair; a figure is the "
                "median over the pairs, a ratio the median of the pairs' ratios\n\n",
                options.pairs);

    Table table({"Figure", "Player", "Floor", "Empty", "Player/floor", "Player/empty", "Goal", ""});
    const auto kib = [](double value) { return fixed(value / 1024, 1); };
    const double timeRatio = pairRatio(&ShowFigures::ms, 0, 1);
    table.add({"Start to first show, ms", fixed(median(figures[0].ms), 1), fixed(median(figures[1].ms), 1),
               fixed(median(figures[2].ms), 1), ratio(timeRatio), ratio(pairRatio(&ShowFigures::ms, 0, 2)),
               "≤ 1.15× the floor", verdict(timeRatio <= 1.15)});
    if (!shownInstructions.empty()) {
        const auto millions = [&](const char* name) { return static_cast<double>(shownInstructions[name]) / 1e6; };
        const double instructionRatio = millions("player") / millions("floor");
        table.add({"Start to first show, M instructions (callgrind, one run)", fixed(millions("player"), 1),
                   fixed(millions("floor"), 1), fixed(millions("empty"), 1), ratio(instructionRatio),
                   ratio(millions("player") / millions("empty")), "≤ 1.15× the floor",
                   verdict(instructionRatio <= 1.15)});
    }
    const double memoryRatio = pairRatio(&ShowFigures::rssKib, 0, 1);
    table.add({"Peak resident memory at first show, MiB", kib(median(figures[0].rssKib)),
               kib(median(figures[1].rssKib)), kib(median(figures[2].rssKib)), ratio(memoryRatio),
               ratio(pairRatio(&ShowFigures::rssKib, 0, 2)), "≤ 1.05× the floor", verdict(memoryRatio <= 1.05)});
    const auto countRow = [&](const char* name, std::vector<double> ShowFigures::*figure) {
        const double player = median(figures[0].*figure);
        const double beyondFloor = player - median(figures[1].*figure);
        table.add({name, fixed(player, 0), fixed(median(figures[1].*figure), 0), fixed(median(figures[2].*figure), 0),
                   difference(beyondFloor), difference(player - median(figures[2].*figure)), "none beyond the floor",
                   verdict(beyondFloor <= 0)});
    };
    countRow("Shared libraries at first show", &ShowFigures::libraries);
    countRow("Threads at first show", &ShowFigures::threads);
    if (!tickInstructions.empty()) {
        const double steady =
            median(std::vector<double>(tickInstructions.begin() + 4, tickInstructions.end())) / 1000;
        const double largest = *std::max_element(tickInstructions.begin(), tickInstructions.end()) / 1000;
        table.add({"Refresh tick while playing, k instructions: steady (median of ticks 5–15 after Play)",
                   fixed(steady, 1), "–", "–", "", "", "≤ 40 k", verdict(steady <= 40)});
        table.add({"Refresh tick while playing, k instructions: the largest of ticks 1–15", fixed(largest, 1), "–",
                   "–", "", "", "≤ 100 k", verdict(largest <= 100)});
    }
    const double passMs = number(*repeat, "pass_ms");
    const double cpuPercent = passMs > 0 ? 100 * number(*repeat, "cpu_ms") / passMs : 0;
    table.add({"CPU during an A-B repeat pass of 20 s, % of a core", fixed(cpuPercent, 2), "–", "–", "", "",
               "≤ 0.5 %", verdict(cpuPercent <= 0.5)});
    table.add({"Mode polls a second during the pass", fixed(passMs > 0 ? number(*repeat, "polls") * 1000 / passMs : 0, 0),
               "–", "–", "", "", "", ""});
    if (passInstructionsPerPoll > 0)
        table.add({"Instructions a poll during the pass (callgrind, a 5 s pass)", fixed(passInstructionsPerPoll, 0),
                   "–", "–", "", "", "", ""});
    const double playingMs = number(*repeat, "playing_ms");
    table.add({"CPU while playing before the pass (the refresh alone), % of a core",
               fixed(playingMs > 0 ? 100 * number(*repeat, "playing_cpu_ms") / playingMs : 0, 2), "–", "–", "", "",
               "", ""});
    if (!driveDumps.empty()) {
        const auto perPoll = [&](const std::string& what) {
            return fixed(static_cast<double>(dumped(driveDumps, what, "spindl-bench-drive")) / drivePolls, 0);
        };
        table.add({"One drive poll, instructions: virtual drive, stopped / playing",
                   perPoll("virtual drive, stopped") + " / " + perPoll("virtual drive, playing"), "–", "–", "", "", "",
                   ""});
        table.add({"One drive poll, instructions: audible drive, stopped / playing",
                   perPoll("audible drive, stopped") + " / " + perPoll("audible drive, playing"), "–", "–", "", "", "",
                   ""});
    }
    table.print(stdout);

    if (number(*repeat, "polls") <= 0 || repeat->at("end") != "stopped")
        std::printf("\nthe A-B pass did not end as it should: %s", repeatRun.out.c_str());
    if (options.defaultSource) {
        const ShowFigures& own = figures[3];
        std::printf("\nplayer with the machine's default source (SPINDL_CDAUDIO=%s, SPINDL_AUDIO=%s): start to first "
                    "show %.1f ms (%s the floor), peak resident %s MiB (%s), %.0f libraries, %.0f threads\n",
                    machineDefaults.get("SPINDL_CDAUDIO").empty() ? "(unset)" : machineDefaults.get("SPINDL_CDAUDIO").c_str(),
                    machineDefaults.get("SPINDL_AUDIO").empty() ? "(unset)" : machineDefaults.get("SPINDL_AUDIO").c_str(),
                    median(own.ms), ratio(pairRatio(&ShowFigures::ms, 3, 1)).c_str(), kib(median(own.rssKib)).c_str(),
                    ratio(pairRatio(&ShowFigures::rssKib, 3, 1)).c_str(), median(own.libraries), median(own.threads));
    }
    if (!tickInstructions.empty()) {
        std::printf("\nrefresh ticks 1–15 after Play, k instructions each:");
        for (double tick : tickInstructions) std::printf(" %.0f", tick / 1000);
        std::printf("\n");
    }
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
        return 2;
    }
    try {
        return benchmark(*options);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "spindl-bench: %s\n", failure.what());
        return 1;
    }
}
