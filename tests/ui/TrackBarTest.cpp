#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

// Gives the first count lengths as a fresh vector. count must lie from 0 to 14, the size of the
// list, for the end iterator to be valid.
std::vector<std::string_view> tracks(int count)
{
    static const std::vector<std::string_view> lengths{"4:12", "3:30", "5:01", "2:45", "4:00", "3:15", "6:02",
                                                       "3:33", "4:44", "2:58", "3:07", "5:20", "3:41", "4:05"};
    return {lengths.begin(), lengths.begin() + count};
}

TEST(TrackBar, ClickingACellWhilePlayingStopsSeeksAndPlaysOn)
{
    TestPlayer p{tracks(12)};
    p.playTrack(2);
    p.toolkit.click(p.form.lbl1[4]);
    EXPECT_EQ(p.takeCommands(), goToTrack(5) + Commands{"play cdaudio"});
    EXPECT_EQ(redCells(p.form), std::vector<int>{4});
    EXPECT_EQ(p.drive.mode(), "playing");
    EXPECT_EQ(p.currentTrack(), 5);

    // The next refresh tick shows track 5.
    p.toolkit.advance(Milliseconds(1000));
    EXPECT_EQ(p.form.Label2.caption(), "Current Selection:   5");
    EXPECT_EQ(p.form.lblsl4.caption(), "04:00");
}

TEST(TrackBar, ClickingACellWhilePausedLeavesTheDriveStoppedAtThatTrack)
{
    TestPlayer p{tracks(12)};
    p.playTrack(2);
    p.toolkit.click(p.form.Command2);
    // Drops the pause command, so the log below holds only what the click sent.
    p.clearLog();
    p.toolkit.click(p.form.lbl1[4]);
    EXPECT_EQ(p.takeCommands(), goToTrack(5));
    EXPECT_EQ(p.drive.mode(), "stopped");
    EXPECT_EQ(p.currentTrack(), 5);
    // The label keeps the paused state, although the drive itself reports stopped.
    EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Paused");
}

TEST(TrackBar, TheMarkStaysWherePlayBeganWhenPlayRunsIntoTheNextTrack)
{
    TestPlayer p{tracks(12)};
    p.playTrack(3);
    p.toolkit.advance(Milliseconds((5 * 60 + 2) * 1000)); // past the end of track 3
    EXPECT_EQ(p.form.Label2.caption(), "Current Selection:   4");
    EXPECT_EQ(redCells(p.form), std::vector<int>{2});
}

TEST(TrackBar, ClicksAreIgnoredWhileShuffleIsOnOrAProgramPlays)
{
    TestPlayer p{tracks(12)};
    p.form.ShuffleFlag = true;
    p.toolkit.click(p.form.lbl1[3]);
    p.form.ShuffleFlag = false;
    p.form.ProgramFlag = true; // a programmed list playing: the button reads "Program"
    p.toolkit.click(p.form.lbl1[3]);
    EXPECT_TRUE(p.takeCommands().empty());
    EXPECT_TRUE(redCells(p.form).empty());
}

// A disc with fewer tracks hides the cells past its last track, so no cell
// names a track the disc does not have; a disc with more shows them again.
TEST(TrackBarDiscChange, TheCellsFollowTheTrackCountOfEachDisc)
{
    TestPlayer p{HeadlessPlayer::Setup{{tocOfLengths(tracks(14)), tocOfLengths(tracks(10))}}};
    EXPECT_EQ(shownCells(p.form), firstCells(14));
    p.toolkit.click(p.form.lbl1[12]); // the mark on a cell the next disc lacks
    p.toolkit.click(p.form.Command4);
    p.toolkit.click(p.form.Command3);
    EXPECT_EQ(p.form.Label7.caption(), "Total Tracks:   10");
    EXPECT_EQ(shownCells(p.form), firstCells(10));
    for (int cell = 10; cell < 14; ++cell) EXPECT_FALSE(p.form.Picture1[cell].visible()) << cell;

    // A click on a hidden cell does nothing, as on screen.
    const auto boxesBefore = errorBoxes(p.toolkit);
    p.clearLog();
    p.toolkit.click(p.form.lbl1[12]);
    EXPECT_TRUE(p.takeCommands().empty());
    EXPECT_EQ(errorBoxes(p.toolkit), boxesBefore);

    p.toolkit.click(p.form.Command4);
    p.toolkit.click(p.form.Command3);
    EXPECT_EQ(shownCells(p.form), firstCells(14));
}

// Whatever the drive answers, the bar touches only its 30 cells.
TEST(TrackBarRange, TrackCountsAndIndicesBeyondTheBarAreSafe)
{
    TestPlayer p{tracks(12)};
    Form1& form = p.form;

    form.SetTrackDisplay("45");
    EXPECT_EQ(shownCells(form), firstCells(30));
    // A reply that names no count (a failed query, a sign, text) hides nothing.
    for (const char* noCount : {"-3", "", "not ready"}) form.SetTrackDisplay(noCount);
    EXPECT_EQ(shownCells(form), firstCells(30));
    form.SetTrackDisplay("0");
    EXPECT_TRUE(shownCells(form).empty());

    p.scripted.reply("status cdaudio number of tracks", "99");
    for (int index : {-1, 30, 31, 1000, -100000}) form.GoToTrack(index);
    EXPECT_TRUE(redCells(form).empty());
    // The commands still go out; the drive refuses the impossible tracks.
    EXPECT_EQ(p.takeCommands(), goToTrack(0) + goToTrack(31) + goToTrack(32) + goToTrack(1001) + goToTrack(-99999));
    EXPECT_EQ(errorBoxes(p.toolkit), 5u);

    // A count of 0 resets nothing: an earlier mark stays beside the new one.
    p.scripted.reply("status cdaudio number of tracks", "12");
    form.GoToTrack(2);
    p.scripted.reply("status cdaudio number of tracks", "");
    form.GoToTrack(5);
    EXPECT_EQ(redCells(form), (std::vector<int>{2, 5}));
}

} // namespace
} // namespace spindl
