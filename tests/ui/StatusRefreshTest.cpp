/*
 * Checks the read-outs for current track, track length, elapsed and remaining time, which a Timer1
 * tick fills from status queries to the drive. Some tests script the replies and call Timer1_Timer
 * directly, so that exact times can be set. The others let simulated time pass and get their ticks
 * from the toolkit.
 */
#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

const std::vector<std::string_view> threeTracks{"4:12", "3:30", "5:01"};

TEST(StatusRefresh, RemainingTimeIsTheTrackLengthLessTheElapsedTime)
{
    // Lengths are minutes, seconds and frames, while positions have the track number in front.
    // Frames are dropped: in the first row 04:12 is 252 seconds, 01:23 is 83, and the 169 left
    // over show as 02:49.
    const struct {
        const char* length;
        const char* position;
        const char* shownLength;
        const char* shownElapsed;
        const char* remaining;
    } cases[] = {
        {"04:12:34", "03:01:23:45", "04:12", "01:23", "Time Remaining:   02:49"},
        {"04:12:00", "03:02:12:00", "04:12", "02:12", "Time Remaining:   02:00"},
        {"04:12:00", "03:04:12:00", "04:12", "04:12", "Time Remaining:   00:00"},
        {"14:06:00", "03:02:01:00", "14:06", "02:01", "Time Remaining:   12:05"},
        {"99:59:00", "03:00:00:00", "99:59", "00:00", "Time Remaining:   99:59"},
        {"99:59:00", "03:00:01:00", "99:59", "00:01", "Time Remaining:   99:58"},
        {"03:01:00", "03:02:00:00", "03:01", "02:00", "Time Remaining:   01:01"},
        // Play ran into the next track between the queries: nothing is left.
        {"03:01:00", "04:03:30:00", "03:01", "03:30", "Time Remaining:   00:00"},
    };
    TestPlayer p{threeTracks};
    // This reply has no count and serves every row; the two in the loop are replaced for each row.
    p.scripted.reply("status cdaudio current track", "3");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.length) + " " + c.position);
        p.scripted.reply("status cdaudio length track 3", c.length);
        p.scripted.reply("status cdaudio position", c.position);
        p.form.Timer1_Timer();
        EXPECT_EQ(p.form.Label2.caption(), "Current Selection:   3");
        EXPECT_EQ(p.form.lblsl4.caption(), c.shownLength);
        EXPECT_EQ(p.form.lblet5.caption(), c.shownElapsed);
        EXPECT_EQ(p.form.Label6.caption(), c.remaining);
    }
}

TEST(StatusRefresh, AHundredMinutesOrMoreShowThreeDigits)
{
    // The read-back fields are two characters each, so only an odd seconds
    // field can reach a hundred minutes: 99:99 is 6039 seconds.
    TestPlayer p{threeTracks};
    p.scripted.reply("status cdaudio current track", "1");
    // Nothing has elapsed, so all 6039 seconds remain: 6039 / 60 is 100 with 39 left over.
    p.scripted.reply("status cdaudio length track 1", "99:99:00");
    p.scripted.reply("status cdaudio position", "01:00:00:00");
    p.form.Timer1_Timer();
    EXPECT_EQ(p.form.Label6.caption(), "Time Remaining:   100:39");
}

TEST(StatusRefresh, TicksEverySecondAndFollowsThePlayingDisc)
{
    TestPlayer p{threeTracks};
    p.playTrack(2);
    p.toolkit.advance(Milliseconds(3'000));
    EXPECT_EQ(p.takeCommands(), refreshTick(2) + refreshTick(2) + refreshTick(2));
    EXPECT_EQ(p.form.lblsl4.caption(), "03:30");
    // The third tick comes a few milliseconds short of three seconds of play.
    EXPECT_EQ(p.form.lblet5.caption(), "00:02");
    EXPECT_EQ(p.form.Label6.caption(), "Time Remaining:   03:28");
}

// Closing the door stops the refresh; a mode that starts playing by itself
// starts it again, so the read-outs follow the mode's tracks. Shuffle and
// program here play track 2 first.
TEST(StatusRefresh, ShuffleAndProgramRefreshAfterTheDoorHasClosed)
{
    for (bool shuffle : {true, false}) {
        SCOPED_TRACE(shuffle ? "shuffle" : "program");
        TestPlayer p{threeTracks, {0.5, 0.0, 0.9}};
        p.toolkit.click(p.form.Command4);
        p.toolkit.click(p.form.Command3);
        // The timer has to be off here, or the later check that the mode turns it on would prove
        // nothing.
        ASSERT_FALSE(p.form.Timer1.enabled());
        if (shuffle) {
            p.toolkit.click(p.form.cmd_shuf);
            // The three random values above fix the order. It must begin with track 2, because
            // both modes share the checks further down.
            ASSERT_EQ(entries(p.form.ShuffleList, 3), (std::vector<int>{2, 1, 3}));
        } else {
            p.toolkit.click(p.form.cmd_prog);
            p.toolkit.click(p.form.lbl1[1]);
            p.toolkit.click(p.form.cmd_prog);
        }
        p.toolkit.advance(Milliseconds(6'000));
        EXPECT_TRUE(p.form.Timer1.enabled());
        EXPECT_EQ(p.form.Label2.caption(), "Current Selection:   2");
        EXPECT_EQ(p.form.lblsl4.caption(), "03:30");
        // Any time from 00:00 to 00:09 passes, so the test does not depend on when exactly play
        // began.
        EXPECT_EQ(p.form.lblet5.caption().substr(0, 4), "00:0");
    }
}

TEST(StatusRefresh, FourFailingQueriesShowFourBoxesAndEmptyReadOuts)
{
    TestPlayer p{threeTracks};
    // The rule is used up after four failures, one for each query of a single tick.
    p.scripted.fail("status cdaudio", 4);
    p.toolkit.advance(Milliseconds(1'000));
    EXPECT_EQ(errorBoxes(p.toolkit), 4u);
    EXPECT_EQ(p.takeCommands(), refreshTick(0));
    EXPECT_EQ(p.form.Label2.caption(), "Current Selection:   ");
    EXPECT_EQ(p.form.lblsl4.caption(), "");
    EXPECT_EQ(p.form.lblet5.caption(), "");
    // With both times empty the remaining time comes out as zero instead of staying blank.
    EXPECT_EQ(p.form.Label6.caption(), "Time Remaining:   00:00");
}

} // namespace
} // namespace spindl
