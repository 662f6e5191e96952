// Mute and the disc door: the toggle and what else switches the audio on,
// the press/click split of the door buttons, the waits for a drive that is
// not ready, and the window after opening and after closing.
#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

// A three-track disc in the drive; closing the door takes up a five-track
// disc of 20:30.
HeadlessPlayer::Setup twoDiscs()
{
    HeadlessPlayer::Setup setup;
    setup.discs = {tocOfLengths({"4:12", "3:30", "5:01"}), tocOfLengths({"2:00", "3:00", "4:00", "5:00", "6:30"})};
    return setup;
}

const States doorOpen = with(afterStartUp(), {
                                                 {"Command1", "off"},
                                                 {"Command3", "on"},
                                                 {"Command4", "off"},
                                                 {"Command5", "off"},
                                                 {"Command6", "off"},
                                                 {"Command7", "off"},
                                                 {"Command10", "off"},
                                                 {"Command11", "off"},
                                                 {"cmd_rand", "off"},
                                                 {"cmd_shuf", "off"},
                                                 {"Timer1", "off"},
                                                 {"lblds", "hidden"},
                                                 {"lbldoor", "shown: CD Door is Open"},
                                             });

// As after start-up, but the refresh stays stopped until play.
const States doorClosed = with(afterStartUp(), {{"Timer1", "off"}});

// The number of leading "status cdaudio mode" calls from `from` on.
std::size_t modePolls(const CallLog& log, std::size_t from)
{
    std::size_t polls = 0;
    while (from + polls < log.size() && log[from + polls].command == "status cdaudio mode") ++polls;
    return polls;
}

TEST(Door, OpenAndCloseOnANewDisc)
{
    TestPlayer p{twoDiscs()};
    // Anything let through during a wait would run this.
    bool eventsRan = false;
    p.toolkit.at(Milliseconds(0), [&] { eventsRan = true; });

    Milliseconds start = p.now();
    p.toolkit.click(p.form.Command4);
    EXPECT_FALSE(eventsRan);
    EXPECT_EQ(states(p.form), doorOpen);
    EXPECT_EQ(p.drive.mode(), "open");
    {
        const CallLog& log = p.log();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0].command, "set cdaudio door open");
        const std::size_t polls = modePolls(log, 1);
        EXPECT_EQ(polls + 1, log.size());
        // During the drive's second of "not ready" a poll every 250 ms, the
        // last one as it settles.
        EXPECT_GE(polls, 4u);
        EXPECT_LE(polls, 6u);
        for (std::size_t i = 1; i < log.size(); ++i) {
            EXPECT_TRUE(log[i].replyWanted);
            EXPECT_EQ(log[i].reply == "not ready", i + 1 < log.size());
        }
        EXPECT_GE(p.now() - start, Milliseconds(1000));
    }
    p.toolkit.advance(Milliseconds(10));
    EXPECT_TRUE(eventsRan);
    p.clearLog();

    // During the close wait the door line reads "Scanning Disk...".
    std::vector<std::string> doorLineDuringWait;
    p.onCall = [&](const LoggedCall& call) {
        if (call.command == "status cdaudio mode") doorLineDuringWait.push_back(states(p.form).at("lbldoor"));
    };
    eventsRan = false;
    p.toolkit.at(Milliseconds(0), [&] { eventsRan = true; });
    start = p.now();
    p.toolkit.click(p.form.Command3);
    EXPECT_FALSE(eventsRan);
    EXPECT_GE(p.now() - start, Milliseconds(2000));

    EXPECT_EQ(states(p.form), doorClosed);
    EXPECT_EQ(p.form.lbldoor.caption(), "CD Door is Open"); // for the next opening
    const CallLog& log = p.log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].command, "set cdaudio door closed");
    const std::size_t polls = modePolls(log, 1);
    EXPECT_GE(polls, 8u);
    EXPECT_LE(polls, 10u);
    EXPECT_EQ(doorLineDuringWait, std::vector<std::string>(polls, "shown: Scanning Disk..."));
    const Commands all = p.commands();
    ASSERT_EQ(Commands(all.begin() + 1 + static_cast<long>(polls), all.end()),
              Commands{"seek cdaudio to start"} + stopAction(1));
    EXPECT_FALSE(log[1 + polls].replyWanted);
    EXPECT_EQ(errorBoxes(p.toolkit), 0u);

    // The new disc: its figures and its cells.
    EXPECT_EQ(p.form.Label7.caption(), "Total Tracks:   5");
    EXPECT_EQ(p.form.Label3.caption(), "CD Length:   20:30");
    EXPECT_EQ(shownCells(p.form), firstCells(5));
    EXPECT_EQ(p.drive.mode(), "stopped");
}

// The waits end when the drive settles, at the bound of 20 s with one error
// report when it never does, and at once after a failed poll (its empty
// reply no longer says "not ready").
TEST(Door, TheWaitForTheDrive)
{
    enum class Script { none, stuck, failedPoll };
    struct Case {
        const char* name;
        bool open;
        Script script;
        std::size_t boxes;
        Milliseconds minimum;
        Milliseconds maximum;
    };
    const std::vector<Case> cases{
        {"open, settles", true, Script::none, 0, Milliseconds(1000), Milliseconds(1200)},
        {"open, never settles", true, Script::stuck, 1, Milliseconds(20000), Milliseconds(20200)},
        {"open, failed poll", true, Script::failedPoll, 1, Milliseconds(0), Milliseconds(50)},
        {"close, settles", false, Script::none, 0, Milliseconds(2000), Milliseconds(2200)},
        {"close, never settles", false, Script::stuck, 1, Milliseconds(20000), Milliseconds(20200)},
        // The drive is still spinning up: the six commands after the wait
        // are refused, the seek reported and the stop action's five with
        // one report.
        {"close, failed poll", false, Script::failedPoll, 3, Milliseconds(0), Milliseconds(50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer p{twoDiscs()};
        if (!c.open) p.toolkit.click(p.form.Command4);
        if (c.script == Script::stuck) p.scripted.reply("status cdaudio mode", "not ready");
        if (c.script == Script::failedPoll) p.scripted.fail("status cdaudio mode", 1);

        const Milliseconds start = p.now();
        p.toolkit.click(c.open ? p.form.Command4 : p.form.Command3);
        EXPECT_GE(p.now() - start, c.minimum);
        EXPECT_LE(p.now() - start, c.maximum);
        EXPECT_EQ(errorBoxes(p.toolkit), c.boxes);
        // The rest of the click runs after the wait, whatever ended it.
        EXPECT_EQ(states(p.form), c.open ? doorOpen : doorClosed);
    }
}

TEST(Door, APressThatNeverBecomesAClickOnlyChangesTheDisplay)
{
    TestPlayer p{twoDiscs()};
    p.toolkit.press(p.form.Command4);
    EXPECT_EQ(states(p.form), with(afterStartUp(), {{"Command1", "off"},
                                                    {"Command2", "off"},
                                                    {"Command5", "off"},
                                                    {"Command6", "off"},
                                                    {"Command7", "off"},
                                                    {"Command10", "off"},
                                                    {"lblds", "hidden"},
                                                    {"lbldoor", "shown: CD Door is Open"}}));
    EXPECT_TRUE(p.takeCommands().empty());
    EXPECT_EQ(p.drive.mode(), "stopped");

    // The refresh goes on, and a later click completes the opening.
    p.toolkit.advance(Milliseconds(1000));
    EXPECT_EQ(p.takeCommands(), refreshTick(1));
    p.toolkit.click(p.form.Command4);
    EXPECT_EQ(states(p.form), doorOpen);
    EXPECT_EQ(p.drive.mode(), "open");
}

TEST(Door, AKeyboardClickRunsTheClickHandlerAlone)
{
    TestPlayer p{twoDiscs()};
    p.toolkit.keyClick(p.form.Command4);
    // No press: the status line stays and the six buttons keep their state.
    EXPECT_EQ(states(p.form), with(doorOpen, {{"Command1", "on"},
                                              {"Command5", "on"},
                                              {"Command6", "on"},
                                              {"Command7", "on"},
                                              {"Command10", "on"},
                                              {"lblds", "shown: Disk Status: Stopped"},
                                              {"lbldoor", "hidden"}}));
    EXPECT_EQ(p.drive.mode(), "open");

    std::vector<std::string> doorLineDuringWait;
    p.onCall = [&](const LoggedCall& call) {
        if (call.command == "status cdaudio mode") doorLineDuringWait.push_back(p.form.lbldoor.caption());
    };
    p.toolkit.keyClick(p.form.Command3);
    ASSERT_FALSE(doorLineDuringWait.empty());
    EXPECT_EQ(doorLineDuringWait, std::vector<std::string>(doorLineDuringWait.size(), "CD Door is Open"));
    EXPECT_EQ(states(p.form), doorClosed);
    EXPECT_EQ(p.form.Label7.caption(), "Total Tracks:   5");
}

struct OpenDoorCase {
    const char* name;
    bool keyboard;                   // the door opened by a keyboard click: the six buttons stay on
    std::vector<std::string> clicks; // then clicked in turn
    std::size_t boxes;               // error reports of all the clicks
};

// With the door open the window never locks the user in: a click that runs
// the stop action reports at most once, the close button stays usable, no
// timer keeps polling the open drive, and closing the door ends every mode.
TEST(Door, WhileOpenTheCloseButtonStaysUsableAndNothingKeepsPolling)
{
    const std::vector<OpenDoorCase> cases{
        {"a program selection", false, {"cmd_prog", "lbl1(1)", "cmd_prog"}, 1},
        {"stop", true, {"Command5"}, 1},
        // Play reports its refused play, length and track count.
        {"play", true, {"Command1"}, 3},
        {"random", true, {"Command5", "cmd_rand"}, 2},
        {"shuffle", true, {"Command5", "cmd_shuf"}, 2},
    };
    for (const OpenDoorCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer p{twoDiscs()};
        if (c.keyboard)
            p.toolkit.keyClick(p.form.Command4);
        else
            p.toolkit.click(p.form.Command4);
        ASSERT_EQ(p.drive.mode(), "open");
        for (const std::string& name : c.clicks) {
            Control* control = p.toolkit.find(name);
            ASSERT_NE(control, nullptr) << name;
            p.toolkit.click(*control);
        }
        EXPECT_EQ(errorBoxes(p.toolkit), c.boxes);
        EXPECT_TRUE(p.form.Command3.enabled());

        // A mode timer asks once, finds the door open and stops.
        p.toolkit.advance(Milliseconds(5000));
        p.clearLog();
        p.toolkit.advance(Milliseconds(10000));
        EXPECT_EQ(p.commands(), Commands{});
        EXPECT_EQ(errorBoxes(p.toolkit), c.boxes);

        p.toolkit.click(p.form.Command3);
        EXPECT_EQ(p.drive.mode(), "stopped");
        EXPECT_EQ(states(p.form), doorClosed);
        EXPECT_FALSE(p.form.ProgramFlag || p.form.RandomFlag || p.form.ShuffleFlag);
        EXPECT_EQ(errorBoxes(p.toolkit), c.boxes);
    }
}

TEST(Mute, TogglesTheAudio)
{
    TestPlayer p{twoDiscs()};
    struct Step {
        std::string command;
        std::string caption;
        bool flag;
        bool audioOn;
    };
    const std::vector<Step> steps{
        {"set cdaudio audio all off", "Disk Status: Muted (Playing)", true, false},
        {"set cdaudio audio all on", "Disk Status: Playing", false, true},
        {"set cdaudio audio all off", "Disk Status: Muted (Playing)", true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        p.toolkit.click(p.form.Command10);
        ASSERT_EQ(p.log().size(), 1u);
        EXPECT_EQ(p.log()[0].command, step.command);
        EXPECT_FALSE(p.log()[0].replyWanted);
        p.clearLog();
        EXPECT_EQ(p.form.lblds.caption(), step.caption);
        EXPECT_EQ(p.form.MuteFlag, step.flag);
        EXPECT_EQ(p.drive.audioOn(), step.audioOn);
    }
    // Refused: the flag and the caption stay as the drive's audio is (off).
    p.scripted.fail("set cdaudio audio", 1);
    p.toolkit.click(p.form.Command10);
    EXPECT_EQ(errorBoxes(p.toolkit), 1u);
    EXPECT_TRUE(p.form.MuteFlag);
    EXPECT_FALSE(p.drive.audioOn());
    EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Muted (Playing)");
}

// MuteFlag says whether the drive's audio is off: each operation that
// switches the audio moves it only when the drive accepted the switch.
TEST(Mute, TheFlagMovesOnlyWithASwitchTheDriveAccepted)
{
    enum class Action { pause, cueNext, cuePrevious, muteClick };
    struct Row {
        Action action;
        bool mutedBefore;
        const char* refused; // the one command the drive refuses; null: none
        bool mutedAfter;
    };
    const std::vector<Row> rows{
        {Action::pause, true, nullptr, false},
        {Action::pause, true, "set cdaudio audio all on", true},
        {Action::cueNext, true, nullptr, false},
        {Action::cueNext, true, "set cdaudio audio all on", true},
        {Action::cueNext, false, "set cdaudio audio all off", false},
        {Action::cuePrevious, true, nullptr, false},
        {Action::cuePrevious, true, "set cdaudio audio all on", true},
        {Action::cuePrevious, false, "set cdaudio audio all off", false},
        {Action::muteClick, false, nullptr, true},
        {Action::muteClick, false, "set cdaudio audio all off", false},
        {Action::muteClick, true, nullptr, false},
        {Action::muteClick, true, "set cdaudio audio all on", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.action)) + (row.mutedBefore ? " muted, " : " unmuted, ") +
                     (row.refused ? row.refused : "all accepted"));
        TestPlayer p{twoDiscs()};
        if (row.action == Action::pause) p.toolkit.click(p.form.Command1);
        if (row.mutedBefore) p.toolkit.click(p.form.Command10);
        ASSERT_EQ(p.form.MuteFlag, row.mutedBefore);
        const std::string captionBefore = p.form.lblds.caption();
        if (row.refused) p.scripted.fail(row.refused, 1);
        switch (row.action) {
        case Action::pause: p.toolkit.click(p.form.Command2); break;
        case Action::cueNext: p.toolkit.click(p.form.Command6); break;
        case Action::cuePrevious: p.toolkit.click(p.form.Command7); break;
        case Action::muteClick: p.toolkit.click(p.form.Command10); break;
        }
        EXPECT_EQ(p.form.MuteFlag, row.mutedAfter);
        EXPECT_EQ(p.drive.audioOn(), !row.mutedAfter) << "the flag does not say what the drive's audio is";
        if (row.action == Action::muteClick) {
            EXPECT_EQ(p.form.lblds.caption(), row.refused      ? captionBefore
                                              : row.mutedAfter ? "Disk Status: Muted (Playing)"
                                                               : "Disk Status: Playing");
        }
    }
}

// Pause switches the audio on, and the flag follows: after play the next
// click on mute mutes.
TEST(Mute, AfterPauseOneClickMutesAgain)
{
    TestPlayer p{twoDiscs()};
    p.toolkit.click(p.form.Command1);
    p.toolkit.click(p.form.Command10);
    ASSERT_FALSE(p.drive.audioOn());
    p.toolkit.click(p.form.Command2);
    EXPECT_TRUE(p.drive.audioOn());
    EXPECT_FALSE(p.form.MuteFlag);
    p.toolkit.click(p.form.Command1);
    p.clearLog();

    p.toolkit.click(p.form.Command10);
    EXPECT_EQ(p.takeCommands(), Commands{"set cdaudio audio all off"});
    EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Muted (Playing)");
    EXPECT_FALSE(p.drive.audioOn());
    EXPECT_TRUE(p.form.MuteFlag);
}

} // namespace
} // namespace spindl
