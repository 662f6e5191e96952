#include "bindings/headless/HeadlessPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl {
namespace {

struct StatusRefresh : ::testing::Test {
    HeadlessPlayer player{std::vector<std::string_view>{"4:12", "3:30", "5:01"}};
    void SetUp() override
    {
        player.start();
        player.takeCommands();
    }
};

TEST_F(StatusRefresh, RemainingTimeIsTheTrackLengthLessTheElapsedTime)
{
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
    for (const auto& c : cases) {
        player.scripted.reply("status cdaudio current track", "3");
        player.scripted.reply("status cdaudio length track 3", c.length);
        player.scripted.reply("status cdaudio position", c.position);
        player.form.Timer1_Timer();
        EXPECT_EQ(player.form.Label2.caption(), "Current Selection:   3");
        EXPECT_EQ(player.form.lblsl4.caption(), c.shownLength);
        EXPECT_EQ(player.form.lblet5.caption(), c.shownElapsed);
        EXPECT_EQ(player.form.Label6.caption(), c.remaining) << c.length << " " << c.position;
    }
}

TEST_F(StatusRefresh, AHundredMinutesOrMoreShowThreeDigits)
{
    // The read-back fields are two characters each, so only an odd seconds
    // field can reach a hundred minutes: 99:99 is 6039 seconds.
    player.scripted.reply("status cdaudio current track", "1");
    player.scripted.reply("status cdaudio length track 1", "99:99:00");
    player.scripted.reply("status cdaudio position", "01:00:00:00");
    player.form.Timer1_Timer();
    EXPECT_EQ(player.form.Label6.caption(), "Time Remaining:   100:39");
}

TEST_F(StatusRefresh, TicksEverySecondAndFollowsThePlayingDisc)
{
    player.toolkit.click(player.form.lbl1[1]);
    player.toolkit.click(player.form.Command1);
    player.takeCommands();
    player.toolkit.advance(Milliseconds(3'000));
    const auto commands = player.takeCommands();
    ASSERT_EQ(commands.size(), 12u);  // three ticks of four queries
    EXPECT_EQ(commands[0], "status cdaudio current track");
    EXPECT_EQ(commands[1], "status cdaudio length track 2");
    EXPECT_EQ(commands[2], "status cdaudio position");
    EXPECT_EQ(commands[3], "status cdaudio mode");
    EXPECT_EQ(player.form.lblsl4.caption(), "03:30");
    // The third tick comes a few milliseconds short of three seconds of play.
    EXPECT_EQ(player.form.lblet5.caption(), "00:02");
    EXPECT_EQ(player.form.Label6.caption(), "Time Remaining:   03:28");
}

TEST_F(StatusRefresh, FourFailingQueriesShowFourBoxesAndEmptyReadOuts)
{
    player.scripted.fail("status cdaudio", 4);
    const auto before = player.toolkit.messageBoxes().size();
    player.toolkit.advance(Milliseconds(1'000));
    EXPECT_EQ(player.toolkit.messageBoxes().size(), before + 4);
    EXPECT_EQ(player.recorder.commands()[1], "status cdaudio length track 0");
    EXPECT_EQ(player.form.Label2.caption(), "Current Selection:   ");
    EXPECT_EQ(player.form.lblsl4.caption(), "");
    EXPECT_EQ(player.form.lblet5.caption(), "");
    EXPECT_EQ(player.form.Label6.caption(), "Time Remaining:   00:00");
}

} // namespace
} // namespace spindl
