// What the window's program tells a remote control: the mode that plays on
// by itself, whether the window says paused, and the move within a track.
#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace spindl {

// GoogleTest finds this printer by argument-dependent lookup, so it stands in spindl beside Form1
// and outside the unnamed namespace; a failed comparison then prints "shuffle" rather than a raw
// value.
void PrintTo(Form1::PlayMode mode, std::ostream* out)
{
    // Indexed by the enumerator's value: the names must keep the enum's order, and a new mode
    // needs its entry here or the lookup runs past the end.
    static const char* const names[] = {"none", "program", "shuffle", "random", "repeat"};
    *out << names[static_cast<int>(mode)];
}

namespace {

using namespace test;
using PlayMode = Form1::PlayMode;

// The steps act on one player in table order, so each expected mode also rests on the clicks
// before it; moving a row changes what the later ones test.
TEST(RemoteControl, PlayModeNamesTheModeThatPlaysOnByItself)
{
    TestPlayer p{{"0:20", "0:20", "0:20", "0:20"}};
    Form1& form = p.form;
    HeadlessToolkit& toolkit = p.toolkit;

    // Starts as a mode the last check does not accept, so the test fails if the timed read never
    // runs.
    PlayMode duringThePasses = PlayMode::none;
    struct Step {
        const char* what;
        std::function<void()> act;
        PlayMode expected;
    };
    const std::vector<Step> steps{
        {"after start-up", [] {}, PlayMode::none},
        {"play", [&] { toolkit.click(form.Command1); }, PlayMode::none},
        {"shuffle", [&] { toolkit.click(form.cmd_shuf); }, PlayMode::shuffle},
        // The third click comes between two passes of the stretch; the
        // mode is read in the pass before it.
        {"the repeat's passes over shuffle",
         [&] {
             // Both timed actions are queued before the second click because they have to fall
             // within the passes it starts: the mode is read at 500 ms, the third click comes at
             // 1000 ms, and by the end of the step shuffle is the mode again.
             toolkit.click(form.cmd_rep);
             toolkit.at(Milliseconds(500), [&] { duringThePasses = form.playMode(); });
             toolkit.at(Milliseconds(1000), [&] { toolkit.click(form.cmd_rep); });
             toolkit.click(form.cmd_rep);
         },
         PlayMode::shuffle},
        {"stop", [&] { toolkit.click(form.Command5); }, PlayMode::none},
        {"random", [&] { toolkit.click(form.cmd_rand); }, PlayMode::random},
        {"stop ends random", [&] { toolkit.click(form.Command5); }, PlayMode::none},
        {"a program's selection open", [&] { toolkit.click(form.cmd_prog); }, PlayMode::none},
        {"a track picked", [&] { toolkit.click(form.lbl1[2]); }, PlayMode::none},
        {"the selection ended", [&] { toolkit.click(form.cmd_prog); }, PlayMode::program},
        {"pause keeps the program",
         [&] {
             // Three seconds into a 20-second track, so the pause falls inside it and not at its
             // end.
             toolkit.advance(Milliseconds(3000));
             toolkit.click(form.Command2);
         },
         PlayMode::program},
        {"stop ends it", [&] { toolkit.click(form.Command5); }, PlayMode::none},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(form.playMode(), step.expected);
    }
    EXPECT_EQ(duringThePasses, PlayMode::repeat);
}

// Pause, then the moves that leave the drive stopped in another track:
// the window still says paused, and Play resumes at that track.
TEST(RemoteControl, PausedWhileTheWindowSaysSo)
{
    TestPlayer p{{"3:00", "3:00", "3:00"}};
    Form1& form = p.form;
    HeadlessToolkit& toolkit = p.toolkit;

    struct Step {
        const char* what;
        CommandButton& button;
        bool paused;
    };
    const std::vector<Step> steps{
        {"play", form.Command1, false},    {"pause", form.Command2, true},      {"next", form.Command6, true},
        {"previous", form.Command7, true}, {"next again", form.Command6, true}, {"first track", form.Command11, true},
        {"play", form.Command1, false},    {"pause", form.Command2, true},      {"stop", form.Command5, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        toolkit.click(step.button);
        EXPECT_EQ(form.paused(), step.paused);
    }
}

TEST(RemoteControl, SeekWithinTrackMovesAsASearchEnds)
{
    TestPlayer p{{"3:00", "3:00", "3:00"}};
    p.toolkit.click(p.form.Command1);
    p.clearLog();

    // 61 * 75 + 10 is 4585 frames, at 75 a second 1 min 1 s and 10 frames, which in track 2 gives
    // the 02:01:01:10 of the seek.
    p.form.seekWithinTrack(2, (61 * 75) + 10);
    // Fatal if it fails, since the next two lines index the log.
    ASSERT_GE(p.log().size(), 2u);
    EXPECT_FALSE(p.log()[0].replyWanted);
    EXPECT_FALSE(p.log()[1].replyWanted);
    EXPECT_EQ(p.takeCommands(), (Commands{"stop cdaudio", "seek cdaudio to 02:01:01:10"} + playAction()));
    EXPECT_EQ(p.drive.mode(), "playing");
    EXPECT_EQ(p.currentTrack(), 2);
    EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Playing");
}

} // namespace
} // namespace spindl
