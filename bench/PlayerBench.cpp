// The player as the benchmark runs it: exactly the player's code, with the
// start-up boxes closed as they show and the window watched. What it
// measures is chosen by SPINDL_BENCH_MODE (read only here):
//   show (or unset)  the first show's line, then the program ends;
//   ticks            then 15 status refresh ticks after Play (RefreshTicks.h);
//   repeat           then an A-B repeat pass of SPINDL_BENCH_PASS_SECONDS
//                    seconds, 20 by default (RepeatPass.h);
//   door             then a door wait of SPINDL_BENCH_PASS_SECONDS on a
//                    drive that cannot tell when it settles (DoorWait.h);
//   search           then the forward search held that long (HeldSearch.h).
#include "app/Player.h"
#include "bench/CloseBoxes.h"
#include "bench/DoorWait.h"
#include "bench/FirstShow.h"
#include "bench/HeldSearch.h"
#include "bench/RefreshTicks.h"
#include "bench/RepeatPass.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

constexpr int refreshTicks = 15;

} // namespace

int main(int argc, char** argv)
{
    using namespace spindl;
    const std::string mode = environment("SPINDL_BENCH_MODE");
    app::PlayerHooks hooks;
    hooks.applicationStarted = bench::closeMessageBoxesWhenShown;
    std::optional<bench::RepeatPass> repeat;
    std::optional<bench::DoorWait> door;
    std::optional<bench::HeldSearch> search;
    const std::string seconds = environment("SPINDL_BENCH_PASS_SECONDS");
    const int passSeconds = seconds.empty() ? 20 : std::atoi(seconds.c_str());
    if (passSeconds < 1) {
        std::fprintf(stderr, "spindl-bench-player: SPINDL_BENCH_PASS_SECONDS must be a whole number from 1\n");
        return 2;
    }

    if (mode.empty() || mode == "show") {
        hooks.windowCreated = [](QWidget& window) { bench::reportAtFirstShow(window); };
    } else if (mode == "ticks") {
        hooks.windowCreated = [](QWidget& window) {
            bench::reportAtFirstShow(window, [&window] { bench::countRefreshTicks(window, refreshTicks); });
        };
    } else if (mode == "door") {
        door.emplace(passSeconds);
        hooks.windowDrive = [&door](MciService& drive) -> MciService& { return door->watch(drive); };
        hooks.windowCreated = [&door](QWidget& window) {
            bench::reportAtFirstShow(window, [&door, &window] { door->start(window); });
        };
    } else if (mode == "search") {
        search.emplace(passSeconds);
        hooks.windowDrive = [&search](MciService& drive) -> MciService& { return search->watch(drive); };
        hooks.windowCreated = [&search](QWidget& window) {
            bench::reportAtFirstShow(window, [&search, &window] { search->start(window); });
        };
    } else if (mode == "repeat") {
        repeat.emplace(passSeconds);
        hooks.windowDrive = [&repeat](MciService& drive) -> MciService& { return repeat->watch(drive); };
        hooks.windowCreated = [&repeat](QWidget& window) {
            bench::reportAtFirstShow(window, [&repeat, &window] { repeat->start(window); });
        };
    } else {
        std::fprintf(stderr,
                     "spindl-bench-player: SPINDL_BENCH_MODE is show, ticks, repeat, door or search, not '%s'\n",
                     mode.c_str());
        return 2;
    }
    return app::runPlayer(argc, argv, hooks);
}
