// Search while held: the wait that counts seconds while letting events run,
// the release nested inside it, the target arithmetic of both directions and
// the play that ends every press.
#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

std::vector<std::string_view> fourTracks(std::string_view track3Length = "4:30")
{
    return {"4:12", "3:30", track3Length, "2:00"};
}

CommandButton& searchButton(Form1& form, bool forward)
{
    return forward ? form.Command8 : form.Command9;
}

Label& readOut(Form1& form, bool forward)
{
    return forward ? form.lblsf : form.lblsr;
}

std::string captionPrefix(bool forward)
{
    return forward ? "Forward Search (Seconds): " : "Reverse Search (Seconds): ";
}

// Holds a search button until its read-out shows `seconds`, as a user
// watching the display would: the release comes in the pass that first shows
// that count. Checked every 10 ms of simulated time while the press handler
// lets events run; after `giveUp` it releases anyway, so that a wait that
// never counts far enough cannot hang the test.
struct HoldUntilShown {
    TestPlayer& p;
    bool forward;
    int seconds;
    Milliseconds giveUp{600000};

    bool released = false;
    Milliseconds releasedAt{0};
    bool diskStatusShownAtRelease = true;
    bool readOutShownAtRelease = false;

    void run()
    {
        watch();
        p.toolkit.press(searchButton(p.form, forward));
    }

    void watch()
    {
        const Label& label = readOut(p.form, forward);
        const bool shown = label.visible() && label.caption() == captionPrefix(forward) + std::to_string(seconds);
        if (shown || p.now() >= giveUp) {
            released = shown;
            releasedAt = p.now();
            diskStatusShownAtRelease = p.form.lblds.visible();
            readOutShownAtRelease = label.visible();
            p.toolkit.release(searchButton(p.form, forward));
            return;
        }
        p.toolkit.at(Milliseconds(10), [this] { watch(); });
    }
};

// A click queues press, release and click: the release runs in the first
// pass, whose mode query already sees the drive stopped. One pass, one
// second, and the jump counts from the position after the release.
TEST(Search, AQuickClickJumpsOneSecondAfterOnePass)
{
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "reverse");
        TestPlayer p{fourTracks()};
        p.playTrack(3);
        p.toolkit.advance(Milliseconds(170000)); // 02:50 into track 3
        p.form.Timer1.setEnabled(false);         // only the press's own commands below
        p.clearLog();

        // Every count the read-out shows.
        Label& label = readOut(p.form, forward);
        std::vector<std::string> captions;
        std::string last = label.caption();
        label.setObserver([&](Change) {
            if (label.caption() == last) return;
            last = label.caption();
            captions.push_back(last);
        });
        p.toolkit.click(searchButton(p.form, forward));

        const Commands jump = forward ? Commands{"status cdaudio current track", "status cdaudio length track 3",
                                                 "seek cdaudio to 03:2:51"}
                                      : Commands{"seek cdaudio to 03:2:49"};
        const Commands press{"status cdaudio mode", "stop cdaudio", "status cdaudio mode", "status cdaudio position"};
        EXPECT_EQ(p.takeCommands(), press + jump + playAction());
        EXPECT_EQ(captions, (std::vector<std::string>{captionPrefix(forward) + "1"}));
        EXPECT_EQ(p.drive.mode(), "playing");
        EXPECT_FALSE(label.visible());
        EXPECT_TRUE(p.form.lblds.visible());
        EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Playing");
        EXPECT_EQ(errorBoxes(p.toolkit), 0u);
    }
}

TEST(Search, TargetArithmetic)
{
    struct Case {
        const char* name;
        bool forward;
        std::string_view track3Length;
        std::string position; // the position the drive reports after the release
        int seconds;
        std::string target;
        std::optional<std::string> lengthReply{}; // scripted length of track 3
    };
    const std::vector<Case> cases{
        {"forward, worked example", true, "4:30", "03:02:51:40", 15, "03:3:6"},
        {"forward, past the end of the track", true, "4:30", "03:04:20:00", 15, "03:04:29"},
        {"forward, exactly to the end", true, "4:30", "03:04:15:00", 15, "03:04:29"},
        {"forward, to the last second of a length with frames", true, "4:30", "03:04:15:00", 15, "03:4:30", "04:30:40"},
        {"forward, past a length with frames", true, "4:30", "03:04:16:00", 15, "03:04:29", "04:30:40"},
        {"forward, clamp to a one-digit second", true, "4:05", "03:04:00:00", 15, "03:04:04"},
        {"forward, carries over twice", true, "4:30", "03:02:50:00", 75, "03:4:5"},
        {"forward, length with 00 seconds", true, "4:00", "03:03:55:00", 15, "03:03:59"},
        {"forward, length of ten minutes", true, "10:00", "03:09:50:00", 15, "03:09:59"},
        {"forward, length 00:00", true, "4:30", "03:00:05:00", 1, "03:00:00", "00:00:00"},
        {"forward, empty length reply", true, "4:30", "03:00:05:00", 1, "03:00:00", ""},
        {"reverse, worked example", false, "4:30", "03:02:10:05", 15, "03:1:00"},
        {"reverse, below the start of the track", false, "4:30", "03:00:10:00", 15, "03:00:00"},
        {"reverse, no borrow", false, "4:30", "03:02:59:00", 5, "03:2:54"},
        {"reverse, to second 0 exactly", false, "4:30", "03:00:15:00", 15, "03:0:0"},
        {"reverse, a long hold goes back one minute only", false, "4:30", "03:03:20:00", 75, "03:2:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer p{fourTracks(c.track3Length)};
        p.playTrack(3);
        p.scripted.reply("status cdaudio position", c.position);
        if (c.lengthReply) p.scripted.reply("status cdaudio length track 3", *c.lengthReply);

        HoldUntilShown hold{p, c.forward, c.seconds};
        hold.run();
        EXPECT_TRUE(hold.released);
        EXPECT_FALSE(hold.diskStatusShownAtRelease);
        EXPECT_TRUE(hold.readOutShownAtRelease);

        const Commands sent = p.takeCommands();
        EXPECT_EQ(seekTarget(sent), c.target);
        const Commands play = playAction();
        ASSERT_GE(sent.size(), play.size());
        EXPECT_EQ(Commands(sent.end() - static_cast<long>(play.size()), sent.end()), play);
        EXPECT_EQ(readOut(p.form, c.forward).caption(), captionPrefix(c.forward) + std::to_string(c.seconds));
    }
}

// One pass takes at least 100 ms, so the count follows simulated time: the
// count of 10 is first shown in the 82nd pass.
TEST(Search, TheCountFollowsTime)
{
    TestPlayer p{fourTracks()};
    p.playTrack(3);
    const Milliseconds pressed = p.now();
    HoldUntilShown hold{p, true, 10};
    hold.run();
    ASSERT_TRUE(hold.released);
    EXPECT_GE(hold.releasedAt - pressed, Milliseconds(8100));
    EXPECT_LE(hold.releasedAt - pressed, Milliseconds(8500));
}

TEST(Search, APressWhileNotPlayingOnlyResumesPlay)
{
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "reverse");
        TestPlayer p{fourTracks()};
        p.playTrack(3);
        p.toolkit.advance(Milliseconds(5000));
        p.toolkit.click(p.form.Command2); // pause disables the search buttons: press it directly
        ASSERT_EQ(p.drive.mode(), "paused");
        const long pausedAt = p.drive.positionFrames();
        p.clearLog();

        if (forward)
            p.form.Command8_MouseDown();
        else
            p.form.Command9_MouseDown();

        EXPECT_EQ(p.takeCommands(), Commands{"status cdaudio mode"} + playAction());
        EXPECT_EQ(p.drive.mode(), "playing");
        EXPECT_LE(p.drive.positionFrames() - pausedAt, 1);
        EXPECT_TRUE(p.form.lblds.visible());
        EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Playing");
        EXPECT_FALSE(readOut(p.form, forward).visible());
        EXPECT_TRUE(p.form.Command2.enabled());
    }
}

// The release stops without asking for a reply (forward) or with a reply
// area it does not read (reverse), and ignores a failure: the drive then
// plays on and the wait goes on until a later release stops it.
TEST(Search, AFailedReleaseKeepsTheWaitGoing)
{
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "reverse");
        TestPlayer p{fourTracks()};
        p.playTrack(3);
        p.scripted.fail("stop cdaudio", 1);
        p.toolkit.at(Milliseconds(3000), [&] { p.toolkit.release(searchButton(p.form, forward)); });
        HoldUntilShown hold{p, forward, 1};
        hold.run();

        CallLog stops;
        for (const LoggedCall& call : p.log())
            if (call.command == "stop cdaudio") stops.push_back(call);
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_NE(stops[0].result, 0u);
        EXPECT_EQ(stops[1].result, 0u);
        for (const LoggedCall& stop : stops) EXPECT_EQ(stop.replyWanted, !forward);
        EXPECT_EQ(errorBoxes(p.toolkit), 0u);
        // About three seconds were held: the count went on after the first release.
        EXPECT_EQ(readOut(p.form, forward).caption(), captionPrefix(forward) + "4");
        EXPECT_EQ(p.drive.mode(), "playing");
    }
}

// Refresh ticks run nested inside the wait, and the disc plays on meanwhile.
TEST(Search, RefreshTicksRunDuringTheWait)
{
    TestPlayer p{fourTracks()};
    p.playTrack(3);
    p.form.lblet5.setCaption("");
    p.hold(p.form.Command8, Milliseconds(2500));

    const Commands sent = p.takeCommands();
    const Commands tick = refreshTick(3);
    const auto release = std::find(sent.begin(), sent.end(), "stop cdaudio");
    ASSERT_NE(release, sent.end());
    int ticks = 0;
    for (auto at = std::find(sent.begin(), release, tick[0]); at != release; at = std::find(at + 1, release, tick[0])) {
        ++ticks;
        ASSERT_LE(tick.size(), static_cast<std::size_t>(release - at));
        EXPECT_EQ(Commands(at, at + static_cast<long>(tick.size())), tick);
    }
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, 3);
    EXPECT_EQ(p.form.lblet5.caption().substr(0, 4), "00:0"); // refreshed while held
}

struct WaitEndCase {
    const char* name;
    std::function<void(TestPlayer&)> at300ms; // what happens 300 ms into the hold
    std::size_t boxes;
};

// The wait ends not only when the drive has stopped but also when it can no
// longer report stopped: the door open, not ready, paused (a pause clicked
// during the hold disables the button, so its release is dropped), or a
// failing query, which is reported once. Each ends at the first pass that
// sees it; the press then goes on as after a stop.
TEST(Search, TheWaitEndsWhenTheDriveCannotReportStopped)
{
    const std::vector<WaitEndCase> cases{
        {"open", [](TestPlayer& p) { p.scripted.reply("status cdaudio mode", "open"); }, 0},
        {"not ready", [](TestPlayer& p) { p.scripted.reply("status cdaudio mode", "not ready"); }, 0},
        {"paused", [](TestPlayer& p) { p.toolkit.click(p.form.Command2); }, 0},
        {"failed query", [](TestPlayer& p) { p.scripted.fail("status cdaudio mode", 100); }, 1},
    };
    for (const WaitEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer p{fourTracks()};
        p.playTrack(3);
        bool changed = false;
        std::size_t modeQueriesAfter = 0;
        p.onCall = [&](const LoggedCall& call) {
            if (changed && call.command == "status cdaudio mode") ++modeQueriesAfter;
        };
        p.toolkit.at(Milliseconds(300), [&] {
            c.at300ms(p);
            changed = true;
        });
        p.toolkit.at(Milliseconds(500), [&] { p.toolkit.release(p.form.Command8); });
        // A wait that never ends is let go here, and the test fails.
        bool letGo = false;
        p.toolkit.at(Milliseconds(30000), [&] {
            letGo = true;
            p.scripted.reply("status cdaudio mode", "stopped");
        });
        const Milliseconds pressed = p.now();
        p.toolkit.press(p.form.Command8);

        EXPECT_FALSE(letGo);
        EXPECT_LE(p.now() - pressed, Milliseconds(1000));
        EXPECT_EQ(modeQueriesAfter, 1u);
        EXPECT_EQ(errorBoxes(p.toolkit), c.boxes);
        EXPECT_FALSE(p.form.lblsf.visible());
        EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Playing");
    }
}

// A pause during the hold (the media keys' Pause) ends the wait; the press
// then jumps and plays on, which opens the button again. The release that
// comes after that leaves the drive playing, as the window shows it, instead
// of stopping it behind a window that says "Playing" with play disabled.
TEST(Search, AReleaseAfterThePressHasPlayedOnLeavesTheDrivePlaying)
{
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "reverse");
        TestPlayer p{fourTracks()};
        p.playTrack(3);
        p.toolkit.at(Milliseconds(300), [&] { p.toolkit.click(p.form.Command2); });
        p.toolkit.press(searchButton(p.form, forward));
        ASSERT_EQ(p.drive.mode(), "playing") << "the press played on after the pause";
        ASSERT_TRUE(searchButton(p.form, forward).enabled());
        p.clearLog();

        p.toolkit.release(searchButton(p.form, forward));
        p.toolkit.advance(Milliseconds(2000));
        EXPECT_EQ(p.drive.mode(), "playing");
        for (const LoggedCall& call : p.log()) EXPECT_NE(call.command, "stop cdaudio");
        EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Playing");
        EXPECT_FALSE(p.form.Command1.enabled());
        EXPECT_TRUE(p.form.Command2.enabled());
    }
}

// Track 1 plays as the first pick of a program whose next picks are `next`;
// the program's timer ticks first 2 s from now.
void playTrackOneInProgramMode(TestPlayer& p, std::initializer_list<int> next)
{
    p.playTrack(1);
    PlayerState::TrackList list{};
    list.fill(PlayerState::emptyEntry);
    std::copy(next.begin(), next.end(), list.begin() + 1);
    p.form.ProgramFlag = true;
    p.form.ProgramList = list;
    p.form.ProgramPos = 0;
    p.form.Timer3.setEnabled(true);
}

// A mode tick that finds the drive stopped after the release starts the next
// track before the pass asks for the mode; the wait goes on until the next
// stop, and the jump is made within the track the tick started.
TEST(Search, AModeTickDuringTheWaitCanRestartPlay)
{
    TestPlayer p{fourTracks()};
    playTrackOneInProgramMode(p, {2, 4});
    // The program tick and the first release fall due at the same moment; the
    // release comes first.
    p.toolkit.at(Milliseconds(2000), [&] { p.toolkit.release(p.form.Command8); });
    p.toolkit.at(Milliseconds(3500), [&] { p.toolkit.release(p.form.Command8); });
    p.toolkit.press(p.form.Command8);

    const Commands sent = p.takeCommands();
    std::vector<std::size_t> stops;
    std::optional<std::size_t> programPlay;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] == "stop cdaudio") stops.push_back(i);
        if (sent[i] == "play cdaudio from 2 to 3:00:00:00") programPlay = i;
    }
    ASSERT_EQ(stops.size(), 2u);
    ASSERT_TRUE(programPlay);
    EXPECT_LT(stops[0], *programPlay);
    EXPECT_LT(*programPlay, stops[1]);
    EXPECT_EQ(p.form.ProgramPos, 1);
    // A second and a half into track 2, plus the count of three and a half
    // seconds held.
    EXPECT_EQ(p.form.lblsf.caption(), captionPrefix(true) + "5");
    EXPECT_EQ(seekTarget(sent), "02:0:6");
}

// A short tap in a play mode: the release and the mode's next tick fall due
// in the same 100 ms pass, the release 50 ms first. The pass goes on to its
// mode query once the release has run, so the stop is seen and the jump is
// made in the track that played; the tick, after the press, finds the drive
// playing again and starts nothing.
TEST(Search, APassEndsOnceTheReleaseHasRunBeforeALaterTick)
{
    TestPlayer p{fourTracks()};
    playTrackOneInProgramMode(p, {2});
    // Passes begin 1 ms after the press, 100 ms apart: the 20th holds both.
    p.toolkit.at(Milliseconds(1950), [&] { p.toolkit.release(p.form.Command8); });
    p.toolkit.press(p.form.Command8);

    const Commands sent = p.takeCommands();
    const auto seek =
        std::find_if(sent.begin(), sent.end(), [](const std::string& c) { return startsWith(c, "seek"); });
    ASSERT_NE(seek, sent.end());
    EXPECT_EQ(std::count(sent.begin(), seek, "stop cdaudio"), 1);
    EXPECT_EQ(std::find_if(sent.begin(), seek, [](const std::string& c) { return startsWith(c, "play"); }), seek);
    EXPECT_EQ(p.form.lblsf.caption(), captionPrefix(true) + "3");
    EXPECT_EQ(seekTarget(sent), "01:0:4");
    p.toolkit.advance(Milliseconds(100));
    EXPECT_EQ(p.form.ProgramPos, 0);
    EXPECT_EQ(p.currentTrack(), 1);
}

} // namespace
} // namespace spindl
