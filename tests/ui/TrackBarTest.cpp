#include "bindings/headless/HeadlessPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl {
namespace {

using Commands = std::vector<std::string>;

std::vector<std::string_view> tracks(int count)
{
    static const std::vector<std::string_view> lengths{"4:12", "3:30", "5:01", "2:45", "4:00", "3:15", "6:02",
                                                       "3:33", "4:44", "2:58", "3:07", "5:20", "3:41", "4:05"};
    return {lengths.begin(), lengths.begin() + count};
}

std::vector<int> redCells(const Form1& form)
{
    std::vector<int> red;
    for (int cell = 0; cell < Form1::trackCells; ++cell)
        if (form.lbl1[cell].foreColor() == colors::red) red.push_back(cell);
    return red;
}

struct TrackBar : ::testing::Test {
    HeadlessPlayer player{tracks(12)};
    Form1& form = player.form;
    HeadlessToolkit& toolkit = player.toolkit;

    void SetUp() override
    {
        player.start();
        player.takeCommands();
    }
    void playTrack2()
    {
        toolkit.click(form.lbl1[1]);
        toolkit.click(form.Command1);
        player.takeCommands();
    }
};

TEST_F(TrackBar, ClickingACellWhilePlayingStopsSeeksAndPlaysOn)
{
    playTrack2();
    toolkit.click(form.lbl1[4]);
    EXPECT_EQ(player.takeCommands(), (Commands{"status cdaudio number of tracks", "status cdaudio mode", "stop cdaudio",
                                               "seek cdaudio to 5", "play cdaudio"}));
    EXPECT_EQ(redCells(form), std::vector<int>{4});
    EXPECT_EQ(player.drive.mode(), "playing");

    // The next refresh tick shows track 5.
    toolkit.advance(Milliseconds(1000));
    EXPECT_EQ(form.Label2.caption(), "Current Selection:   5");
    EXPECT_EQ(form.lblsl4.caption(), "04:00");
}

TEST_F(TrackBar, ClickingACellWhilePausedLeavesTheDriveStoppedAtThatTrack)
{
    playTrack2();
    toolkit.click(form.Command2);
    player.takeCommands();
    toolkit.click(form.lbl1[4]);
    EXPECT_EQ(player.takeCommands(),
              (Commands{"status cdaudio number of tracks", "status cdaudio mode", "stop cdaudio", "seek cdaudio to 5"}));
    EXPECT_EQ(player.drive.mode(), "stopped");
    EXPECT_EQ(form.lblds.caption(), "Disk Status: Paused");
}

TEST_F(TrackBar, TheMarkStaysWherePlayBeganWhenPlayRunsIntoTheNextTrack)
{
    toolkit.click(form.lbl1[2]);
    toolkit.click(form.Command1);
    toolkit.advance(Milliseconds((5 * 60 + 2) * 1000));  // past the end of track 3
    EXPECT_EQ(form.Label2.caption(), "Current Selection:   4");
    EXPECT_EQ(redCells(form), std::vector<int>{2});
}

TEST_F(TrackBar, ClicksAreIgnoredWhileShuffleIsOnOrAProgramPlays)
{
    form.ShuffleFlag = true;
    toolkit.click(form.lbl1[3]);
    form.ShuffleFlag = false;
    form.ProgramFlag = true;  // a programmed list playing: the button reads "Program"
    toolkit.click(form.lbl1[3]);
    EXPECT_TRUE(player.takeCommands().empty());
    EXPECT_TRUE(redCells(form).empty());
}

TEST(TrackBarDiscChange, CellsOfALargerDiscStayShownAndTheirClickIsRefused)
{
    HeadlessPlayer player(HeadlessPlayer::Setup{{Disc::fromLengths(tracks(14)), Disc::fromLengths(tracks(10))}});
    player.start();
    player.toolkit.click(player.form.Command4);
    player.toolkit.click(player.form.Command3);
    EXPECT_EQ(player.form.Label7.caption(), "Total Tracks:   10");
    for (int cell = 0; cell < Form1::trackCells; ++cell) EXPECT_EQ(player.form.lbl1[cell].showing(), cell < 14) << cell;

    const auto boxesBefore = player.toolkit.messageBoxes().size();
    player.takeCommands();
    player.toolkit.click(player.form.lbl1[12]);
    EXPECT_EQ(player.takeCommands().back(), "seek cdaudio to 13");
    EXPECT_EQ(player.toolkit.messageBoxes().size(), boxesBefore + 1);
    EXPECT_EQ(redCells(player.form), std::vector<int>{12});
}

// Whatever the drive answers, the bar touches only its 30 cells.
TEST(TrackBarRange, TrackCountsAndIndicesBeyondTheBarAreSafe)
{
    HeadlessPlayer player(tracks(12));
    player.start();
    Form1& form = player.form;

    form.SetTrackDisplay("45");
    for (int cell = 0; cell < Form1::trackCells; ++cell) EXPECT_TRUE(form.lbl1[cell].showing()) << cell;
    form.SetTrackDisplay("-3");
    form.SetTrackDisplay("");

    player.scripted.reply("status cdaudio number of tracks", "99");
    player.takeCommands();
    for (int index : {-1, 30, 31, 1000, -100000}) form.GoToTrack(index);
    EXPECT_TRUE(redCells(form).empty());
    // The commands still go out; the drive refuses the impossible tracks.
    const auto commands = player.takeCommands();
    EXPECT_EQ(commands[3], "seek cdaudio to 0");
    EXPECT_EQ(commands[7], "seek cdaudio to 31");

    // A count of 0 resets nothing: an earlier mark stays beside the new one.
    player.scripted.reply("status cdaudio number of tracks", "12");
    form.GoToTrack(2);
    player.scripted.reply("status cdaudio number of tracks", "");
    form.GoToTrack(5);
    EXPECT_EQ(redCells(form), (std::vector<int>{2, 5}));
}

} // namespace
} // namespace spindl
