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

const std::vector<std::string_view> fiveTracks{"0:20", "0:20", "0:20", "0:20", "0:20"};

struct Repeat : ::testing::Test {
    TestPlayer p{fiveTracks, {0.5}, Refresh::stopped};
    Form1& form = p.form;
    HeadlessToolkit& toolkit = p.toolkit;

    void position(const std::string& reply) { p.scripted.reply("status cdaudio position", reply); }
    void clickRepeat() { toolkit.click(form.cmd_rep); }
    // The third click, `fromNow`; it is taken up between two passes.
    void endRepeatAfter(Milliseconds fromNow)
    {
        toolkit.at(fromNow, [this] { toolkit.click(form.cmd_rep); });
    }
    CallLog passes() const
    {
        CallLog found;
        for (const LoggedCall& play : playsOf(p.log()))
            if (play.command.find(" to ") != std::string::npos) found.push_back(play);
        return found;
    }
};

TEST_F(Repeat, ThreeClicksMarkARepeatAndEndWithBothPointsCutToElevenCharacters)
{
    toolkit.click(form.Command1);
    p.clearLog();

    position("02:00:05:00 and more text");
    clickRepeat();
    EXPECT_EQ(form.cmd_rep.caption(), "End Repeat");
    EXPECT_TRUE(form.lbl_rep.visible());
    EXPECT_EQ(form.RepeatStart, "02:00:05:00 and more text");
    ASSERT_EQ(p.commands(), Commands{"status cdaudio position"});
    EXPECT_TRUE(p.log()[0].replyWanted);
    EXPECT_EQ(p.drive.mode(), "playing"); // marking A changes nothing on the drive
    p.clearLog();

    position("02:00:07:30XYZ");
    endRepeatAfter(Milliseconds(6000));
    const Milliseconds clicked = p.now();
    clickRepeat();

    EXPECT_EQ(form.cmd_rep.caption(), "Start Repeat");
    EXPECT_FALSE(form.lbl_rep.visible());
    EXPECT_EQ(form.RepeatStart, "02:00:05:00");
    EXPECT_EQ(form.RepeatEnd, "02:00:07:30");

    // Three passes of 2.4 s; the click at 6 s is taken up when the third
    // one has reached B, and the disc then plays on from A.
    const CallLog plays = playsOf(p.log());
    ASSERT_EQ(commandsOf(plays),
              Commands(3, "play cdaudio from 02:00:05:00 to 02:00:07:30") + Commands{"play cdaudio from 02:00:05:00"});
    for (const LoggedCall& call : p.log()) EXPECT_TRUE(call.replyWanted) << call.command;
    EXPECT_GE(plays[3].at, plays[2].at + Milliseconds(2400));
    EXPECT_LE(plays[3].at, plays[2].at + Milliseconds(2450));
    EXPECT_GE(plays[3].at - clicked, Milliseconds(7200));
    EXPECT_EQ(p.drive.mode(), "playing");
    EXPECT_EQ(p.currentTrack(), 2);
    toolkit.advance(Milliseconds(10000));
    EXPECT_EQ(p.currentTrack(), 2);
    EXPECT_EQ(p.drive.mode(), "playing");
}

TEST_F(Repeat, AnyOtherCaptionDoesNothing)
{
    toolkit.click(form.cmd_shuf);
    for (const char* caption : {"start repeat", "Stop Repeating ", "", "End"}) {
        form.cmd_rep.setCaption(caption);
        p.clearLog();
        clickRepeat();
        EXPECT_TRUE(p.log().empty()) << caption;
        EXPECT_EQ(form.cmd_rep.caption(), caption);
        EXPECT_FALSE(form.lbl_rep.visible());
        EXPECT_TRUE(form.ShuffleTimer.enabled());
    }
}

// During a pass only the mode is asked, with nothing else in between: no
// tick, no click runs until the drive has stopped at B.
TEST_F(Repeat, APassWaitsForStoppedWithoutLettingEventsThrough)
{
    toolkit.click(form.Command1); // also starts the status refresh
    toolkit.advance(Milliseconds(2000));
    clickRepeat();
    toolkit.advance(Milliseconds(3000));
    endRepeatAfter(Milliseconds(500));
    p.clearLog();
    clickRepeat();

    const auto& log = p.log();
    const std::string a = form.RepeatStart;
    const auto pass = std::find_if(log.begin(), log.end(), [&](const LoggedCall& call) {
        return call.command == "play cdaudio from " + a + " to " + form.RepeatEnd;
    });
    ASSERT_NE(pass, log.end());
    auto stopped = pass + 1;
    while (stopped != log.end() && stopped->reply.find("opp") == std::string::npos) ++stopped;
    ASSERT_NE(stopped, log.end());
    for (auto it = pass + 1; it != stopped + 1; ++it) ASSERT_EQ(it->command, "status cdaudio mode");
    EXPECT_EQ(stopped->reply, "stopped");
    // 3 s of polls, one every 250 ms, the last one as the drive reaches B.
    EXPECT_GE(stopped - pass, 12);
    EXPECT_LE(stopped - pass, 14);
    EXPECT_GE(stopped->at - pass->at, Milliseconds(3000));
    EXPECT_LE(stopped->at - pass->at, Milliseconds(3002));

    // The refresh ticks and the third click, due during the pass, run after it.
    const auto later = [&](const std::string& command) {
        return std::find_if(stopped, log.end(), [&](const LoggedCall& call) { return call.command == command; }) !=
               log.end();
    };
    EXPECT_TRUE(later("status cdaudio current track"));
    EXPECT_TRUE(later("play cdaudio from " + a));
    EXPECT_EQ(form.cmd_rep.caption(), "Start Repeat");
}

struct ModeCase {
    const char* name;
    std::function<void(TestPlayer&)> start;
    std::function<Timer&(Form1&)> timer;
    std::function<bool(Form1&)> flag;
};

// The first click stops every mode timer and leaves the flags; the third
// restarts the timer of the mode that is active. The mode then goes on only
// when the drive next stops, which after the play from A is the disc's end.
TEST(RepeatInModes, TheActiveModesTimerStopsAtAAndRestartsAtTheEnd)
{
    const std::vector<ModeCase> cases{
        {"random", [](TestPlayer& p) { p.toolkit.click(p.form.cmd_rand); }, [](Form1& f) -> Timer& { return f.Timer2; },
         [](Form1& f) { return f.RandomFlag; }},
        {"shuffle",
         [](TestPlayer& p) {
             p.toolkit.click(p.form.cmd_shuf);
             p.toolkit.advance(Milliseconds(2500));
         },
         [](Form1& f) -> Timer& { return f.ShuffleTimer; }, [](Form1& f) { return f.ShuffleFlag; }},
        {"program",
         [](TestPlayer& p) {
             p.toolkit.click(p.form.cmd_prog);
             p.toolkit.click(p.form.lbl1[0]);
             p.toolkit.click(p.form.lbl1[2]);
             p.toolkit.click(p.form.cmd_prog);
             p.toolkit.advance(Milliseconds(2000));
         },
         [](Form1& f) -> Timer& { return f.Timer3; }, [](Form1& f) { return f.ProgramFlag; }},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer p{fiveTracks, {0.0}, Refresh::stopped}; // random and shuffle begin with track 1
        Form1& form = p.form;
        c.start(p);
        ASSERT_EQ(p.drive.mode(), "playing");
        ASSERT_EQ(p.currentTrack(), 1);
        p.toolkit.advance(Milliseconds(3000));

        p.toolkit.click(form.cmd_rep);
        EXPECT_FALSE(form.Timer2.enabled());
        EXPECT_FALSE(form.Timer3.enabled());
        EXPECT_FALSE(form.ShuffleTimer.enabled());
        EXPECT_TRUE(c.flag(form));
        const std::string a = form.RepeatStart;
        p.toolkit.advance(Milliseconds(4000));
        p.clearLog();

        p.toolkit.at(Milliseconds(5000), [&] { p.toolkit.click(form.cmd_rep); });
        p.toolkit.click(form.cmd_rep);
        EXPECT_EQ(form.cmd_rep.caption(), "Start Repeat");
        EXPECT_TRUE(c.flag(form));
        EXPECT_TRUE(c.timer(form).enabled());
        const auto plays = playsOf(p.log());
        ASSERT_FALSE(plays.empty());
        EXPECT_EQ(plays.back().command, "play cdaudio from " + a.substr(0, 11));

        // From about 0:03 of track 1 to the end of a 100 s disc.
        const Milliseconds fromA = plays.back().at;
        p.clearLog();
        ASSERT_TRUE(p.advanceUntil([&] { return !playsOf(p.log()).empty(); }, Milliseconds(200000)));
        EXPECT_GE(playsOf(p.log()).front().at - fromA, Milliseconds(96000));
    }
}

// Ending a repeat during an open program selection leaves the selection
// alone: the program timer starts only when the selection ends.
TEST(RepeatInModes, EndingARepeatDuringAProgramSelectionKeepsThePicks)
{
    TestPlayer p{fiveTracks, {0.5}, Refresh::stopped};
    Form1& form = p.form;
    p.toolkit.click(form.cmd_prog);
    p.toolkit.click(form.lbl1[1]);
    p.toolkit.click(form.lbl1[3]);
    p.toolkit.click(form.cmd_rep);
    p.toolkit.at(Milliseconds(500), [&] { p.toolkit.click(form.cmd_rep); });
    p.toolkit.click(form.cmd_rep);
    ASSERT_EQ(form.cmd_rep.caption(), "Start Repeat");

    p.toolkit.advance(Milliseconds(10000));
    EXPECT_FALSE(form.Timer3.enabled());
    EXPECT_TRUE(form.ProgramFlag);
    EXPECT_EQ(form.cmd_prog.caption(), "End Program");
    EXPECT_EQ(form.ProgramPos, 2);
    EXPECT_EQ(entries(form.ProgramList, 3), (std::vector<int>{2, 4, 100}));
    EXPECT_EQ(form.lbl_cue.caption(), "C u e:  2 4");
}

TEST(RepeatInModes, LeavingTheRepeatAtAKeepsTheModeWaiting)
{
    TestPlayer p{fiveTracks, {0.0}, Refresh::stopped};
    p.toolkit.click(p.form.cmd_shuf);
    p.toolkit.advance(Milliseconds(2500));
    p.toolkit.click(p.form.cmd_rep);
    p.clearLog();
    p.toolkit.advance(Milliseconds(300000));
    EXPECT_TRUE(playsOf(p.log()).empty());
    EXPECT_TRUE(p.form.ShuffleFlag);
    EXPECT_FALSE(p.form.ShuffleTimer.enabled());
    EXPECT_EQ(p.form.cmd_rep.caption(), "End Repeat");
}

TEST_F(Repeat, AStopClickedDuringRepeatingIsFollowedAtOnceByTheNextPass)
{
    toolkit.click(form.Command1);
    toolkit.advance(Milliseconds(2000));
    clickRepeat();
    toolkit.advance(Milliseconds(3000));
    // Only the stop click runs between the passes: the refresh that the
    // repeat started is stopped with it.
    toolkit.at(Milliseconds(1000), [this] {
        form.Timer1.setEnabled(false);
        toolkit.click(form.Command5);
    });
    endRepeatAfter(Milliseconds(8000));
    p.clearLog();
    clickRepeat();

    const auto& log = p.log();
    const auto stop =
        std::find_if(log.begin(), log.end(), [](const LoggedCall& call) { return call.command == "stop cdaudio"; });
    ASSERT_GE(log.end() - stop, 6);
    const std::string pass = "play cdaudio from " + form.RepeatStart + " to " + form.RepeatEnd;
    EXPECT_EQ(commandsOf(CallLog(stop, stop + 6)), stopAction(1) + Commands{pass});
    EXPECT_EQ((stop + 5)->at - stop->at, Milliseconds(5)); // nothing but the calls themselves in between
    EXPECT_EQ(passes().size(), 3u);                        // at 0 s, after the stop at 3 s, and at 6 s
}

// While the passes play, the window says so and the status refresh runs:
// a stop clicked between two passes does not leave "Stopped" showing, and
// the refresh, stopped before, ticks between the passes.
TEST_F(Repeat, WhilePassesPlayTheStatusSaysPlayingAndTheRefreshRuns)
{
    toolkit.click(form.Command1);
    form.Timer1.setEnabled(false);
    toolkit.advance(Milliseconds(2000));
    clickRepeat();
    toolkit.advance(Milliseconds(3000));
    std::vector<std::string> statusAtPasses;
    p.onCall = [&](const LoggedCall& call) {
        if (startsWith(call.command, "play cdaudio from ") && call.command.find(" to ") != std::string::npos)
            statusAtPasses.push_back(form.lblds.caption());
    };
    toolkit.at(Milliseconds(1000), [this] { toolkit.click(form.Command5); });
    endRepeatAfter(Milliseconds(8000));
    p.clearLog();
    clickRepeat();

    EXPECT_EQ(statusAtPasses, std::vector<std::string>(3, "Disk Status: Playing"));
    EXPECT_EQ(form.lblds.caption(), "Disk Status: Playing");
    const Commands sent = p.commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "status cdaudio current track"), sent.end());
    EXPECT_TRUE(form.Timer1.enabled());
}

struct BoundCase {
    const char* name;
    std::string a;
    std::string b;
    std::function<void(ScriptedMci&)> script;
    Milliseconds wait;         // how long the first pass waits for the drive
    std::size_t lengthQueries; // of the tracks the stretch spans
};

// The wait for the end of a pass lasts at most the stretch's length plus
// 5 s; across tracks the length comes from the drive's track lengths, asked
// once when the passes start. Here the pass's play is swallowed, so the
// drive plays on to the end of the disc and only the bound ends the wait.
TEST(RepeatBound, ThePassWaitIsBoundByTheStretchAcrossTracks)
{
    const std::vector<BoundCase> cases{
        {"into the next track", "01:00:05:00", "02:00:05:00", nullptr, Milliseconds(25000), 1},
        {"over a whole track", "01:00:15:00", "03:00:02:00", nullptr, Milliseconds(32000), 2},
        // A length the drive cannot tell: the longest a disc plays, so the
        // drive's stop at the end of the disc ends the wait.
        {"a length refused", "01:00:05:00", "02:00:05:00",
         [](ScriptedMci& s) { s.fail("status cdaudio length track 1", 1); }, Milliseconds(99700), 1},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer p{fiveTracks, {0.5}, Refresh::stopped};
        p.toolkit.click(p.form.Command1);
        p.scripted.reply("status cdaudio position", c.a);
        p.toolkit.click(p.form.cmd_rep);
        p.scripted.reply("status cdaudio position", c.b);
        const std::string pass = "play cdaudio from " + c.a + " to " + c.b;
        p.scripted.reply(pass, "");
        if (c.script) c.script(p.scripted);
        p.toolkit.at(Milliseconds(1000), [&] { p.toolkit.click(p.form.cmd_rep); });
        p.clearLog();
        p.toolkit.click(p.form.cmd_rep);

        const CallLog& log = p.log();
        const auto sent = [&](const std::string& command) {
            return std::find_if(log.begin(), log.end(),
                                [&](const LoggedCall& call) { return call.command == command; });
        };
        const auto first = sent(pass);
        const auto end = sent("play cdaudio from " + c.a);
        ASSERT_NE(first, log.end());
        ASSERT_NE(end, log.end());
        EXPECT_GE(end->at - first->at, c.wait);
        EXPECT_LE(end->at - first->at, c.wait + Milliseconds(300));
        const auto lengthQueries = std::count_if(log.begin(), first, [](const LoggedCall& call) {
            return startsWith(call.command, "status cdaudio length track ");
        });
        EXPECT_EQ(static_cast<std::size_t>(lengthQueries), c.lengthQueries);
        EXPECT_EQ(errorBoxes(p.toolkit), 0u);
    }
}

struct DriveGoneCase {
    const char* name;
    std::vector<TraySlot> discs;
    std::function<void(TestPlayer&)> between;
};

// With the door open or no disc the drive never reports stopped; each pass
// then ends at once and lasts 100 ms with events handled, so the window
// takes clicks and the loop does not spin. The third click still ends it.
TEST(RepeatDriveGone, OpeningTheDoorOrRemovingTheDiscBetweenPassesNeitherHangsNorSpins)
{
    const std::vector<DriveGoneCase> cases{
        {"door opened",
         {tocOfLengths(fiveTracks)},
         [](TestPlayer& p) {
             p.toolkit.click(p.form.Command5);
             p.toolkit.click(p.form.Command4);
         }},
        {"disc removed",
         {tocOfLengths(fiveTracks), std::nullopt},
         [](TestPlayer& p) {
             p.toolkit.click(p.form.Command5);
             p.toolkit.click(p.form.Command4);
             p.toolkit.click(p.form.Command3);
         }},
    };
    for (const DriveGoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer p{HeadlessPlayer::Setup{c.discs}, Refresh::stopped};
        Form1& form = p.form;
        p.toolkit.click(form.Command1);
        p.toolkit.advance(Milliseconds(2000));
        p.toolkit.click(form.cmd_rep);
        p.toolkit.advance(Milliseconds(3000));
        p.toolkit.at(Milliseconds(1000), [&] { c.between(p); });
        p.toolkit.at(Milliseconds(20000), [&] { p.toolkit.click(form.cmd_rep); });
        p.clearLog();
        const Milliseconds clicked = p.now();
        p.toolkit.click(form.cmd_rep);

        EXPECT_EQ(form.cmd_rep.caption(), "Start Repeat");
        EXPECT_LE(p.now() - clicked, Milliseconds(20200));
        EXPECT_EQ(p.drive.mode(), "open");

        // After the first pass (3 s) and the door, about 14 s of refused
        // passes: each asks for the mode once and lasts 100 ms.
        std::vector<std::size_t> refused;
        for (std::size_t i = 0; i < p.log().size(); ++i) {
            const LoggedCall& call = p.log()[i];
            if (startsWith(call.command, "play cdaudio from ") && call.command.find(" to ") != std::string::npos &&
                call.result != 0)
                refused.push_back(i);
        }
        EXPECT_GE(refused.size(), 100u);
        EXPECT_LE(refused.size(), 175u);
        for (std::size_t k = 0; k + 1 < refused.size(); ++k) {
            const LoggedCall& pass = p.log()[refused[k]];
            const LoggedCall& next = p.log()[refused[k + 1]];
            EXPECT_GE(next.at - pass.at, Milliseconds(100));
            EXPECT_LE(next.at - pass.at, Milliseconds(110));
            EXPECT_EQ(refused[k + 1] - refused[k], 2u); // the pass and one mode query
            EXPECT_EQ(p.log()[refused[k] + 1].command, "status cdaudio mode");
        }
    }
}

enum class DriveBefore { stopped, paused, playing };

struct RefusedCase {
    const char* name;
    std::string a;
    std::optional<std::string> b; // none: the position query for B fails
    DriveBefore drive;
};

// A pass whose play the drive refuses plays nothing, so it waits for
// nothing and still takes 100 ms: on a stopped drive the wait ends at once;
// a paused drive never reports stopped; a playing one plays on (B did not
// read, so the pass would otherwise wait to the end of the disc).
TEST_F(Repeat, RefusedPassesNeitherSpinNorWaitForever)
{
    constexpr Milliseconds passLength(100);
    const std::vector<RefusedCase> cases{
        {"stopped, A equals B", "03:00:10:00", "03:00:10:00", DriveBefore::stopped},
        {"stopped, B before A across tracks", "03:00:10:00", "01:00:05:00", DriveBefore::stopped},
        {"paused, B before A in one track", "03:00:10:00", "03:00:05:00", DriveBefore::paused},
        {"paused, B past the end of the track", "03:00:10:00", "03:00:40:00", DriveBefore::paused},
        {"playing, B did not read", "01:00:01:00", std::nullopt, DriveBefore::playing},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.drive == DriveBefore::stopped) {
            toolkit.click(form.Command5);
        } else {
            toolkit.click(form.Command1);
            toolkit.advance(Milliseconds(1000));
            if (c.drive == DriveBefore::paused) toolkit.click(form.Command2);
        }
        const std::string modeBefore = p.drive.mode();
        position(c.a);
        clickRepeat();
        if (c.b)
            position(*c.b);
        else
            p.scripted.fail("status cdaudio position", 1);
        endRepeatAfter(passLength * 3 - Milliseconds(50));
        p.clearLog();
        clickRepeat();

        const auto made = passes();
        ASSERT_EQ(made.size(), 3u);
        for (std::size_t i = 1; i < made.size(); ++i) {
            EXPECT_GE(made[i].at - made[i - 1].at, passLength);
            EXPECT_LE(made[i].at - made[i - 1].at, passLength + Milliseconds(10));
        }
        EXPECT_EQ(form.cmd_rep.caption(), "Start Repeat");
        EXPECT_EQ(modeBefore, c.drive == DriveBefore::stopped  ? "stopped"
                              : c.drive == DriveBefore::paused ? "paused"
                                                               : "playing");
    }
}

} // namespace
} // namespace spindl
