// Mute and the disc door: the toggle and what else switches the audio on,
// the press/click split of the door buttons, the waits for a drive that is
// not ready, and the window after opening and after closing.
#include "bindings/headless/HeadlessPlayer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace spindl {
namespace {

using Commands = std::vector<std::string>;
using States = std::map<std::string, std::string>;

// A three-track disc in the drive; closing the door takes up a five-track
// disc of 20:30.
HeadlessPlayer::Setup twoDiscs()
{
    HeadlessPlayer::Setup setup;
    setup.discs = {Disc::fromLengths({"4:12", "3:30", "5:01"}),
                   Disc::fromLengths({"2:00", "3:00", "4:00", "5:00", "6:30"})};
    return setup;
}

struct Player {
    HeadlessPlayer player{twoDiscs()};
    Form1& form = player.form;
    HeadlessToolkit& toolkit = player.toolkit;

    Player()
    {
        player.start();
        player.takeCommands();
    }

    std::size_t errorBoxes() const
    {
        std::size_t count = 0;
        for (const auto& box : toolkit.messageBoxes()) count += box.title == "Error" && box.text == "Something is Wrong.";
        return count;
    }

    // What the door operations change: enabled buttons and timer, and the
    // two lines that share the display's status place.
    States states()
    {
        States result;
        for (const CommandButton* button :
             {&form.Command1, &form.Command2, &form.Command3, &form.Command4, &form.Command5, &form.Command6,
              &form.Command7, &form.Command8, &form.Command9, &form.Command10, &form.Command11, &form.cmd_rand,
              &form.cmd_shuf, &form.cmd_prog, &form.cmd_rep})
            result[button->name()] = button->enabled() ? "on" : "off";
        result["Timer1"] = form.Timer1.enabled() ? "on" : "off";
        for (const Label* label : {&form.lblds, &form.lbldoor})
            result[label->name()] = (label->visible() ? "shown: " : "hidden: ") + label->caption();
        return result;
    }
};

const States doorOpen{
    {"Command1", "off"}, {"Command2", "off"},  {"Command3", "on"},   {"Command4", "off"},
    {"Command5", "off"}, {"Command6", "off"},  {"Command7", "off"},  {"Command8", "off"},
    {"Command9", "off"}, {"Command10", "off"}, {"Command11", "off"}, {"cmd_rand", "off"},
    {"cmd_shuf", "off"}, {"cmd_prog", "on"},   {"cmd_rep", "on"},    {"Timer1", "off"},
    {"lblds", "hidden: Disk Status: Stopped"}, {"lbldoor", "shown: CD Door is Open"},
};

const States doorClosed{
    {"Command1", "on"},  {"Command2", "off"}, {"Command3", "off"}, {"Command4", "on"},
    {"Command5", "on"},  {"Command6", "on"},  {"Command7", "on"},  {"Command8", "off"},
    {"Command9", "off"}, {"Command10", "on"}, {"Command11", "on"}, {"cmd_rand", "on"},
    {"cmd_shuf", "on"},  {"cmd_prog", "on"},  {"cmd_rep", "on"},   {"Timer1", "off"},
    {"lblds", "shown: Disk Status: Stopped"}, {"lbldoor", "hidden: CD Door is Open"},
};

// The number of leading "status cdaudio mode" calls from `from` on.
std::size_t modePolls(const std::vector<RecordingMci::Call>& calls, std::size_t from)
{
    std::size_t polls = 0;
    while (from + polls < calls.size() && calls[from + polls].command == "status cdaudio mode") ++polls;
    return polls;
}

TEST(Door, OpenAndCloseOnANewDisc)
{
    Player p;
    // Anything let through during a wait would run this.
    bool eventsRan = false;
    p.toolkit.at(Milliseconds(0), [&] { eventsRan = true; });

    Milliseconds start = p.player.clock.now();
    p.toolkit.click(p.form.Command4);
    EXPECT_FALSE(eventsRan);
    EXPECT_EQ(p.states(), doorOpen);
    EXPECT_EQ(p.player.drive.mode(), "open");
    {
        const auto& calls = p.player.recorder.calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].command, "set cdaudio door open");
        const std::size_t polls = modePolls(calls, 1);
        EXPECT_EQ(polls + 1, calls.size());
        // About one poll every 50 ms during the drive's second of "not ready".
        EXPECT_GE(polls, 15u);
        EXPECT_LE(polls, 25u);
        for (std::size_t i = 1; i < calls.size(); ++i) {
            EXPECT_TRUE(calls[i].replyWanted);
            EXPECT_EQ(calls[i].reply == "not ready", i + 1 < calls.size());
        }
        EXPECT_GE((p.player.clock.now() - start).count(), 1000);
    }
    p.toolkit.advance(Milliseconds(10));
    EXPECT_TRUE(eventsRan);
    p.player.takeCommands();

    // During the close wait the door line reads "Scanning Disk...".
    std::vector<std::string> doorLineDuringWait;
    p.player.recorder.onCall = [&](const RecordingMci::Call& call) {
        if (call.command == "status cdaudio mode")
            doorLineDuringWait.push_back((p.form.lbldoor.visible() ? "shown: " : "hidden: ") +
                                         p.form.lbldoor.caption());
    };
    eventsRan = false;
    p.toolkit.at(Milliseconds(0), [&] { eventsRan = true; });
    start = p.player.clock.now();
    p.toolkit.click(p.form.Command3);
    EXPECT_FALSE(eventsRan);
    EXPECT_GE((p.player.clock.now() - start).count(), 2000);

    EXPECT_EQ(p.states(), doorClosed);
    const auto& calls = p.player.recorder.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].command, "set cdaudio door closed");
    const std::size_t polls = modePolls(calls, 1);
    EXPECT_GE(polls, 30u);
    EXPECT_LE(polls, 50u);
    EXPECT_EQ(doorLineDuringWait, std::vector<std::string>(polls, "shown: Scanning Disk..."));
    Commands rest;
    for (std::size_t i = 1 + polls; i < calls.size(); ++i) rest.push_back(calls[i].command);
    EXPECT_EQ(rest, (Commands{"seek cdaudio to start", "stop cdaudio", "status cdaudio current track",
                              "seek cdaudio to 1", "status cdaudio length", "status cdaudio number of tracks"}));
    EXPECT_FALSE(calls[1 + polls].replyWanted);
    EXPECT_EQ(p.errorBoxes(), 0u);

    // The new disc: its figures and its cells.
    EXPECT_EQ(p.form.Label7.caption(), "Total Tracks:   5");
    EXPECT_EQ(p.form.Label3.caption(), "CD Length:   20:30");
    for (int cell = 0; cell < Form1::trackCells; ++cell)
        EXPECT_EQ(p.form.lbl1[cell].showing(), cell < 5) << "cell " << cell;
    EXPECT_EQ(p.player.drive.mode(), "stopped");
}

// The waits end when the drive settles, at the bound of 20 s with one error
// report when it never does, and at once after a failed poll (its empty
// reply no longer says "not ready").
TEST(Door, TheWaitForTheDrive)
{
    struct Case {
        const char* name;
        bool open;
        const char* script;  // "stuck", "failed poll" or ""
        std::size_t boxes;
        long minimumMs;
        long maximumMs;
    };
    const std::vector<Case> cases{
        {"open, settles", true, "", 0, 1000, 1200},
        {"open, never settles", true, "stuck", 1, 20000, 20200},
        {"open, failed poll", true, "failed poll", 1, 0, 50},
        {"close, settles", false, "", 0, 2000, 2200},
        {"close, never settles", false, "stuck", 1, 20000, 20200},
        // The drive is still spinning up: the six commands after the wait
        // are refused and reported too.
        {"close, failed poll", false, "failed poll", 7, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player p;
        if (!c.open) {
            p.toolkit.click(p.form.Command4);
            p.player.takeCommands();
        }
        if (std::string(c.script) == "stuck") p.player.scripted.reply("status cdaudio mode", "not ready");
        if (std::string(c.script) == "failed poll") p.player.scripted.fail("status cdaudio mode", 1);

        const Milliseconds start = p.player.clock.now();
        p.toolkit.click(c.open ? p.form.Command4 : p.form.Command3);
        const long took = static_cast<long>((p.player.clock.now() - start).count());
        EXPECT_GE(took, c.minimumMs);
        EXPECT_LE(took, c.maximumMs);
        EXPECT_EQ(p.errorBoxes(), c.boxes);
        // The rest of the click runs after the wait, whatever ended it.
        EXPECT_EQ(p.states(), c.open ? doorOpen : doorClosed);
    }
}

TEST(Door, APressThatNeverBecomesAClickOnlyChangesTheDisplay)
{
    Player p;
    States before = p.states();
    p.toolkit.press(p.form.Command4);

    States expected = before;
    for (const char* name : {"Command5", "Command2", "Command7", "Command1", "Command10", "Command6"})
        expected[name] = "off";
    expected["lblds"] = "hidden: Disk Status: Stopped";
    expected["lbldoor"] = "shown: CD Door is Open";
    EXPECT_EQ(p.states(), expected);
    EXPECT_TRUE(p.player.takeCommands().empty());
    EXPECT_EQ(p.player.drive.mode(), "stopped");

    // The refresh goes on, and a later click completes the opening.
    p.toolkit.advance(Milliseconds(1000));
    EXPECT_EQ(p.player.takeCommands().front(), "status cdaudio current track");
    p.toolkit.click(p.form.Command4);
    EXPECT_EQ(p.states(), doorOpen);
    EXPECT_EQ(p.player.drive.mode(), "open");
}

TEST(Door, AKeyboardClickRunsTheClickHandlerAlone)
{
    Player p;
    p.toolkit.keyClick(p.form.Command4);
    // No press: the status line stays and the six buttons keep their state.
    States expected = doorOpen;
    for (const char* name : {"Command5", "Command7", "Command1", "Command10", "Command6"}) expected[name] = "on";
    expected["lblds"] = "shown: Disk Status: Stopped";
    expected["lbldoor"] = "hidden: CD Door is Open";
    EXPECT_EQ(p.states(), expected);
    EXPECT_EQ(p.player.drive.mode(), "open");

    std::vector<std::string> doorLineDuringWait;
    p.player.recorder.onCall = [&](const RecordingMci::Call& call) {
        if (call.command == "status cdaudio mode") doorLineDuringWait.push_back(p.form.lbldoor.caption());
    };
    p.toolkit.keyClick(p.form.Command3);
    ASSERT_FALSE(doorLineDuringWait.empty());
    EXPECT_EQ(doorLineDuringWait, std::vector<std::string>(doorLineDuringWait.size(), "CD Door is Open"));
    EXPECT_EQ(p.states(), doorClosed);
    EXPECT_EQ(p.form.Label7.caption(), "Total Tracks:   5");
}

TEST(Mute, TogglesTheAudio)
{
    Player p;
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
        const auto& calls = p.player.recorder.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].command, step.command);
        EXPECT_FALSE(calls[0].replyWanted);
        p.player.takeCommands();
        EXPECT_EQ(p.form.lblds.caption(), step.caption);
        EXPECT_EQ(p.form.MuteFlag, step.flag);
        EXPECT_EQ(p.player.drive.audioOn(), step.audioOn);
    }
    p.player.scripted.fail("set cdaudio audio", 1);
    p.toolkit.click(p.form.Command10);
    EXPECT_EQ(p.errorBoxes(), 1u);
    EXPECT_FALSE(p.form.MuteFlag);
}

// Pause switches the audio on behind the flag's back: the next click on mute
// only switches it on again, and it takes a second click to mute.
TEST(Mute, AfterPauseItTakesTwoClicksToMuteAgain)
{
    Player p;
    p.toolkit.click(p.form.Command1);
    p.toolkit.click(p.form.Command10);
    ASSERT_FALSE(p.player.drive.audioOn());
    p.toolkit.click(p.form.Command2);
    EXPECT_TRUE(p.player.drive.audioOn());
    EXPECT_TRUE(p.form.MuteFlag);
    p.toolkit.click(p.form.Command1);
    p.player.takeCommands();

    p.toolkit.click(p.form.Command10);
    EXPECT_EQ(p.player.takeCommands(), Commands{"set cdaudio audio all on"});
    EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Playing");
    EXPECT_TRUE(p.player.drive.audioOn());

    p.toolkit.click(p.form.Command10);
    EXPECT_EQ(p.player.takeCommands(), Commands{"set cdaudio audio all off"});
    EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Muted (Playing)");
    EXPECT_FALSE(p.player.drive.audioOn());
    EXPECT_TRUE(p.form.MuteFlag);
}

} // namespace
} // namespace spindl
