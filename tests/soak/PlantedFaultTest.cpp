// Every check of the soak catches a fault planted in a player that is
// otherwise the program itself: a faulty handler put in place of a real one,
// or a handler table that expects other boxes. The same scenarios without
// the fault are clean, so it is the fault that is caught.
#include "tools/soak/Generator.h"
#include "tools/soak/Isolation.h"
#include "tools/soak/Session.h"

#include "tools/headless_player/HeadlessPlayer.h"
#include "ui/Captions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace spindl::soak {

void PrintTo(const Finding& finding, std::ostream* out)
{
    *out << finding.check << " at line " << finding.line << ": " << finding.message;
}

namespace {

using namespace std::chrono_literals;

using Plant = std::function<void(HeadlessPlayer&)>;

// Runs `extra` after the handler that `handler` holds.
void after(std::function<void()>& handler, std::function<void()> extra)
{
    handler = [original = handler, extra = std::move(extra)] {
        original();
        extra();
    };
}

void errorBox(HeadlessPlayer& p)
{
    p.toolkit.messageBox("Error", "Something is Wrong.");
}

// The stop button's run as a table that expects a box for every failure.
HandlerTable stopReportingEvery()
{
    HandlerTable table = programHandlers();
    for (HandlerRule& rule : table)
        if (rule.name == "Command5_Click")
            for (CommandStep& step : rule.steps) step.group = 0;
    return table;
}

struct PlantedFault {
    const char* what;
    const char* scenario;
    Plant plant;
    std::string_view check;
    const HandlerTable* handlers = &programHandlers();
    long callLimit = Limits{}.calls;
};

TEST(PlantedFaults, EachCheckCatchesItsFault)
{
    static const HandlerTable everyStopFailure = stopReportingEvery();
    const PlantedFault cases[] = {
        {"a click that takes seconds", "start\nclick Command10\n",
         [](HeadlessPlayer& p) { after(p.form.Command10.onClick, [&p] { p.clock.sleepFor(3s); }); }, check::waitBound},
        {"a door wait past its bound", "start\nclick Command4\n",
         [](HeadlessPlayer& p) { after(p.form.Command4.onClick, [&p] { p.clock.sleepFor(23s); }); }, check::waitBound},
        {"a search that never ends", "start\nclick Command1\nadvance 1000\nat 500 release Command8\npress Command8\n",
         [](HeadlessPlayer& p) {
             p.form.Command8.onMouseDown = [&p] {
                 for (char reply[64];;) {
                     p.toolkit.doEventsFor(100ms);
                     p.recorder.mciSendString("status cdaudio mode", reply, sizeof reply, 0);
                 }
             };
         },
         check::waitBound},
        {"an A-B loop that outlasts its third click",
         "start\nclick Command1\nadvance 2000\nclick cmd_rep\nadvance 3000\nat 500 click cmd_rep\nclick cmd_rep\n",
         [](HeadlessPlayer& p) {
             p.form.cmd_rep.onClick = [&p, original = p.form.cmd_rep.onClick] {
                 const bool loops = p.form.cmd_rep.caption() == captions::endRepeat;
                 original();
                 if (loops) p.clock.sleepFor(60s);
             };
         },
         check::waitBound},
        {"two mode flags", "start\nclick cmd_shuf\n",
         [](HeadlessPlayer& p) { after(p.form.cmd_shuf.onClick, [&p] { p.form.RandomFlag = true; }); },
         check::modeFlags},
        {"a list entry past 99", "start\nclick cmd_prog\n",
         [](HeadlessPlayer& p) { after(p.form.cmd_prog.onClick, [&p] { p.form.ProgramList[2] = 101; }); },
         check::listEntries},
        {"a second red cell", "start\nclick lbl1(3)\nclick Command10\n",
         [](HeadlessPlayer& p) { after(p.form.Command10.onClick, [&p] { p.form.lbl1[7].setForeColor(colors::red); }); },
         check::redCells},
        {"a failed reported command without its box", "start\nfail \"set cdaudio audio\" 1\nclick Command10\n",
         [](HeadlessPlayer& p) {
             p.form.Command10.onClick = [&p] { p.recorder.mciSendString("set cdaudio audio all off", nullptr, 0, 0); };
         },
         check::errorBoxes},
        {"a box for an ignored failure", "start\nclick Command1\nfail \"stop cdaudio\" 1\nrelease Command8\n",
         [](HeadlessPlayer& p) {
             p.form.Command8.onMouseUp = [&p] {
                 if (p.recorder.mciSendString("stop cdaudio", nullptr, 0, 0) != 0) errorBox(p);
             };
         },
         check::errorBoxes},
        {"a box without a failure", "start\nclick Command10\n",
         [](HeadlessPlayer& p) { after(p.form.Command10.onClick, [&p] { errorBox(p); }); }, check::errorBoxes},
        {"a command the handler does not send", "start\nclick Command10\n",
         [](HeadlessPlayer& p) {
             after(p.form.Command10.onClick, [&p] { p.recorder.mciSendString("play cdaudio", nullptr, 0, 0); });
         },
         check::errorBoxes},
        {"fewer boxes than the table asks for",
         "start\nfail \"\" 5\nclick Command5\n",
         {},
         check::errorBoxes,
         &everyStopFailure},
        {"a search that polls without end", "disc 0:05\nstart\nclick Command1\npress Command8\n",
         [](HeadlessPlayer& p) {
             p.form.Command8.onMouseDown = [&p] {
                 for (char reply[64];;) p.recorder.mciSendString("status cdaudio mode", reply, sizeof reply, 0);
             };
         },
         check::watchdog, &programHandlers(), 1000},
    };
    for (const auto& c : cases) {
        SessionOptions options;
        options.limits.calls = c.callLimit;
        EXPECT_EQ(runChecked(c.scenario, options), std::nullopt) << "without the fault: " << c.what;

        options.handlers = c.handlers;
        options.plant = c.plant;
        const auto found = runChecked(c.scenario, options);
        ASSERT_TRUE(found.has_value()) << c.what;
        EXPECT_EQ(found->check, c.check) << c.what << ": " << found->message;
    }
}

// A box's close that restarts every timer, not only those whose tick it
// dropped. A box here closes as it opens, so the restart at its showing is
// the restart at its close.
void restartEveryTimerAtABox(HeadlessPlayer& p)
{
    p.toolkit.onMessageBox = [&p](const HeadlessToolkit::MessageBoxShown&) {
        for (Timer* timer : p.form.timers()) timer->restartInterval();
    };
}

TEST(PlantedFaults, TheLivenessCheckCatchesTimersRestartedByEveryBox)
{
    // Program mode on a list of two tracks, while the status refresh fails
    // its position query and shows a box every second: the program timer,
    // restarted by each, would never tick.
    const std::string programBehindBoxes = "start\nclick cmd_prog\nclick lbl1(0)\nclick lbl1(1)\nclick cmd_prog\n"
                                           "fail \"status cdaudio position\" 10\nadvance 12000\n";
    // One box half-way through the refresh's interval.
    const std::string boxMidInterval =
        "start\nadvance 500\nfail \"set cdaudio audio\" 1\nclick Command10\nadvance 3000\n";
    struct Case {
        const char* what;
        std::string scenario;
        Milliseconds boxOpen;
        std::string_view lateTimer;
    };
    const Case cases[] = {
        {"a mode timer behind repeated error boxes", programBehindBoxes, 0ms, "Timer3_Timer"},
        {"the refresh after a box", boxMidInterval, 0ms, "Timer1_Timer"},
        {"the refresh after a box held open", boxMidInterval, 300ms, "Timer1_Timer"},
    };
    for (const Case& c : cases) {
        SessionOptions options;
        options.limits.boxOpenTime = c.boxOpen;
        EXPECT_EQ(runChecked(c.scenario, options), std::nullopt) << "without the fault: " << c.what;

        options.plant = restartEveryTimerAtABox;
        const auto found = runChecked(c.scenario, options);
        ASSERT_TRUE(found.has_value()) << c.what;
        EXPECT_EQ(found->check, check::liveness) << c.what << ": " << found->message;
        EXPECT_EQ(found->handler, c.lateTimer) << c.what << ": " << found->message;
    }
}

TEST(PlantedFaults, TicksThatBoxesHeldOpenDropAreNotLate)
{
    // Boxes held open longer than the refresh's interval, one after each of
    // its ticks: the ticks due meanwhile are dropped and the intervals start
    // again at each close, so the program timer may never tick. No fault.
    SessionOptions options;
    options.limits.boxOpenTime = 1500ms;
    const char* scenarios[] = {
        "start\nclick cmd_prog\nclick lbl1(0)\nclick lbl1(1)\nclick cmd_prog\n"
        "fail \"status cdaudio position\" 10\nadvance 30000\n",
        "start\nclick cmd_shuf\nfail \"\" 20\nadvance 9000\nclick Command1\nadvance 20000\n",
    };
    for (const char* scenario : scenarios) {
        const auto found = runChecked(scenario, options);
        EXPECT_EQ(found, std::nullopt) << scenario << (found ? found->check + ": " + found->message : "");
    }
}

// The door button's click with a door wait bounded by `bound` (none: no
// bound), otherwise as the program's.
Plant doorWaitBoundedBy(std::optional<Milliseconds> bound)
{
    return [bound](HeadlessPlayer& p) {
        p.form.Command4.onClick = [&p, bound] {
            char reply[64] = "";
            const auto send = [&](const char* command) {
                if (p.recorder.mciSendString(command, reply, sizeof reply, 0) != 0) errorBox(p);
            };
            p.form.Timer1.setEnabled(false);
            send("set cdaudio door open");
            p.form.DoorOpen = true;
            send("status cdaudio mode");
            const Milliseconds start = p.clock.now();
            while (std::string_view(reply).find("not ready") != std::string_view::npos) {
                if (bound && p.clock.now() - start >= *bound) {
                    errorBox(p);
                    break;
                }
                p.toolkit.waitWithoutInput(50ms);
                send("status cdaudio mode");
            }
            for (CommandButton* button : {&p.form.Command8, &p.form.Command11, &p.form.Command9, &p.form.Command4})
                button->setEnabled(false);
            p.form.Command3.setEnabled(true);
            p.form.cmd_rand.setEnabled(false);
            p.form.cmd_shuf.setEnabled(false);
        };
    };
}

TEST(PlantedFaults, ADoorWaitPastItsBoundIsCaughtOnADriveNotReadyForLong)
{
    // A drive not ready for 1200 polls, a minute of the door wait's polling.
    const std::string scenario =
        "start\nreply \"status cdaudio mode\" \"not ready\" 1200\nclick Command4\nadvance 2000\n";
    EXPECT_EQ(runChecked(scenario), std::nullopt) << "the program";
    EXPECT_EQ(runChecked(scenario, {.plant = doorWaitBoundedBy(20s)}), std::nullopt) << "the copy with its bound";
    struct Case {
        const char* what;
        std::optional<Milliseconds> bound;
    };
    for (const Case& c : {Case{"no bound", std::nullopt}, Case{"the bound doubled", 40s}}) {
        const auto found = runChecked(scenario, {.plant = doorWaitBoundedBy(c.bound)});
        ASSERT_TRUE(found.has_value()) << c.what;
        EXPECT_EQ(found->check, check::waitBound) << c.what << ": " << found->message;
        EXPECT_EQ(found->handler, "Command4_Click") << c.what;
    }
}

// The soak's own sessions meet both faults: among the first seeds, one a
// fault fails that is clean without it.
TEST(PlantedFaults, TheSoaksSessionsMeetTheTimerAndDoorWaitFaults)
{
    struct Case {
        const char* what;
        Plant plant;
        std::string_view check;
        std::string_view handler; // empty: any
    };
    const Case cases[] = {
        {"every timer restarted by a box", restartEveryTimerAtABox, check::liveness, {}},
        {"a door wait without its bound", doorWaitBoundedBy(std::nullopt), check::waitBound, "Command4_Click"},
        {"a door wait with its bound doubled", doorWaitBoundedBy(40s), check::waitBound, "Command4_Click"},
    };
    for (const Case& c : cases) {
        std::uint64_t meets = 0;
        for (std::uint64_t seed = 1; seed <= 200 && meets == 0; ++seed) {
            const std::string session = generateSession(seed);
            const auto found = runChecked(session, {.plant = c.plant});
            if (found && found->check == c.check && (c.handler.empty() || found->handler == c.handler)) {
                EXPECT_EQ(runChecked(session), std::nullopt) << c.what << ", seed " << seed;
                meets = seed;
            }
        }
        EXPECT_NE(meets, 0u) << "no session of the first 200 seeds meets " << c.what;
    }
}

// Runs the scenario in a child process with the fault planted.
Outcome isolated(const std::string& scenario, const Plant& plant, unsigned watchdogSeconds = 60)
{
    Outcome outcome;
    runIsolated(
        1, 1, watchdogSeconds,
        [&](std::size_t) {
            SessionOptions options;
            options.plant = plant;
            return runChecked(scenario, options);
        },
        [&](std::size_t, const Outcome& o) { outcome = o; });
    return outcome;
}

TEST(PlantedFaults, ACrashAHangAndACleanRunAreToldApartInAChildProcess)
{
    const std::string scenario = "start\nclick Command10\n";
    EXPECT_EQ(isolated(scenario, {}), std::nullopt);

    const auto crash = isolated(scenario, [](HeadlessPlayer& p) { p.form.Command10.onClick = [] { std::abort(); }; });
    ASSERT_TRUE(crash.has_value());
    EXPECT_EQ(crash->check, check::crash) << crash->message;

    // A spin that sends nothing: only real time tells.
    const auto hang = isolated(
        scenario,
        [](HeadlessPlayer& p) {
            p.form.Command10.onClick = [] {
                for (volatile bool spinning = true; spinning;) {
                }
            };
        },
        1);
    ASSERT_TRUE(hang.has_value());
    EXPECT_EQ(hang->check, check::watchdog) << hang->message;

    const auto found = isolated("start\nfail \"\" 1\nclick Command10\n", [](HeadlessPlayer& p) {
        p.form.Command10.onClick = [&p] { p.recorder.mciSendString("set cdaudio audio all off", nullptr, 0, 0); };
    });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->check, check::errorBoxes);
    EXPECT_EQ(found->line, 3);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(PlantedFaults, ASanitizerReportIsCaught)
{
    const auto found = isolated("start\nclick Command10\n", [](HeadlessPlayer& p) {
        p.form.Command10.onClick = [] {
            char* chars = new char[4];
            const volatile int pastTheEnd = 4;
            chars[pastTheEnd] = 1;
            delete[] chars;
        };
    });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->check, check::sanitizer) << found->message;
}
#endif

// Runs that look odd and are what the program should do: the checks leave
// them alone.
TEST(PlantedFaults, CorrectRunsOfTheOddCasesAreClean)
{
    const char* scenarios[] = {
        // A drive that never settles: the door wait ends at its bound with one box.
        "start\nreply \"status cdaudio mode\" \"not ready\"\nclick Command4\n",
        // A marking that read no track count leaves the earlier red cell.
        "start\nclick lbl1(5)\nfail \"status cdaudio number of tracks\" 1\nclick lbl1(2)\n",
        // So does one on a shorter disc: cell 12 of the 14-track disc stays red.
        "start\nclick Command4\nclick Command3\nclick lbl1(12)\nclick Command4\nclick Command3\nclick lbl1(2)\n",
        // A search held until the disc ends.
        "start\nclick Command1\npress Command8\n",
        // An A-B loop of many passes, with a release and a stop landing in it.
        "start\nclick Command1\nadvance 2000\nclick cmd_rep\nadvance 1500\nat 3000 click Command5\n"
        "at 9000 click Command8\nat 20000 click cmd_rep\nclick cmd_rep\nadvance 5000\n",
    };
    for (const char* scenario : scenarios) {
        const auto found = runChecked(scenario);
        EXPECT_EQ(found, std::nullopt) << scenario << (found ? found->check + ": " + found->message : "");
    }
}

} // namespace
} // namespace spindl::soak
