/*
 * Checks what the player does between being built and standing ready: the message boxes it shows,
 * the commands it sends to the drive and the state its controls end in. Each test builds its own
 * HeadlessPlayer, so nothing carries over between them. Where a test needs a failure, it sets that
 * up on the scripted layer or on the drive before calling start(), because the commands under test
 * go out during that call. The results are then read from the toolkit, the recorder and the form.
 */
#include "tests/support/TestPlayer.h"
#include "tools/scenario/Scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

// The lengths add up to 48:27 and there are twelve of them, which is what the Label3 and Label7
// captions below must show; changing an entry changes those expectations.
const std::vector<std::string_view> twelveTracks{"4:12", "3:30", "5:01", "2:45", "4:00", "3:15",
                                                 "6:02", "3:33", "4:44", "2:58", "3:07", "5:20"};

// Start-up itself is under test here, so these players are started by the
// tests.
TEST(Startup, ShowsBothBoxesThenOpensTheDriveAndEndsStopped)
{
    HeadlessPlayer player(twelveTracks);
    player.start();

    const auto& boxes = player.toolkit.messageBoxes();
    // Fatal if it fails, because the checks below index both boxes.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "EMail - spindl@example.org");
    EXPECT_EQ(boxes[0].text,
              "If the source code helps or if you\rlike the product, please send\rFive bucks to: \r\rSPINDL Project\r"
              "PO Box 100\rAnytown, USA\r\rThank you.\rAll source code is here.");
    EXPECT_EQ(boxes[1].title, boxes[0].title);
    EXPECT_EQ(boxes[1].text,
              "The buttons work like your CD player.\r\rClick the track bar to go directly\rto the track you want.");

    const auto& calls = player.recorder.calls();
    // Guards the loop that reads the first three calls.
    ASSERT_GE(calls.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(calls[i].replyWanted) << calls[i].command;
    // The order matters: the drive is opened, then told to count in tmsf, then sent to the start,
    // and the stop action comes last.
    EXPECT_EQ(player.takeCommands(),
              Commands({"open cdaudio", "set cdaudio time format tmsf", "seek cdaudio to start"}) + stopAction(1));

    Form1& form = player.form;
    EXPECT_EQ(states(form), afterStartUp());
    // Raw strings keep the backslashes, so "\xF0" here is four characters, the escaped form in
    // which describe() writes such a caption byte.
    const std::vector<std::string> expected{
        R"(Command1 caption="9" visible=1 enabled=1)",
        R"(Command2 caption="$" visible=1 enabled=0)",
        R"(Command3 caption="Close  CD Door" visible=1 enabled=0)",
        R"(Command4 caption="Open CD Door" visible=1 enabled=1)",
        R"(Command8 caption="\xF0\xF0" visible=1 enabled=0)",
        R"(Command9 caption="\xEF\xEF" visible=1 enabled=0)",
        R"(Command11 caption="\xC5" visible=1 enabled=1)",
        R"(lblsf caption="Forward Search (Seconds): " visible=0 color=#FFFF00)",
        R"(lblsr caption="Reverse Search (Seconds): " visible=0 color=#FFFF00)",
        R"(lbldoor caption="CD Door is Open" visible=0 color=#FFFF00)",
        R"(lblds caption="Disk Status: Stopped" visible=1 color=#FFFF00)",
        R"(lbl_prog caption="PROGRAM" visible=0 color=#FFFF00)",
        R"(Label3 caption="CD Length:   48:27" visible=1 color=#FFFF00)",
        R"(Label7 caption="Total Tracks:   12" visible=1 color=#FFFF00)",
        R"(Timer1 enabled=1)",
    };
    std::vector<std::string> actual;
    // Listed in the same order as the expected lines, since the two vectors are compared element
    // by element.
    for (const Control* control : std::initializer_list<const Control*>{
             &form.Command1, &form.Command2, &form.Command3, &form.Command4, &form.Command8, &form.Command9,
             &form.Command11, &form.lblsf, &form.lblsr, &form.lbldoor, &form.lblds, &form.lbl_prog, &form.Label3,
             &form.Label7, &form.Timer1})
        actual.push_back(describe(*control));
    EXPECT_EQ(actual, expected);

    EXPECT_EQ(shownCells(form), firstCells(12));
    EXPECT_TRUE(redCells(form).empty());
    EXPECT_FALSE(form.MuteFlag || form.RandomFlag || form.ShuffleFlag || form.ProgramFlag);
    EXPECT_EQ(form.ShufflePos, 0);
    EXPECT_EQ(form.ProgramPos, 0);
}

TEST(Startup, BeforeStartUpOnlyTheProgramIndicatorShowsAndNoCellIsVisible)
{
    HeadlessPlayer player(twelveTracks);
    Form1& form = player.form;
    EXPECT_TRUE(shownCells(form).empty());
    EXPECT_TRUE(form.lbl_prog.visible());
    EXPECT_FALSE(form.lbl_rep.visible() || form.lbl_rand.visible() || form.lbl_shuf.visible() ||
                 form.lbl_cue.visible());
    // Ticks wait for start-up: time passing before it sends nothing.
    player.toolkit.advance(Milliseconds(5000));
    // Five seconds have passed with no command sent, although Timer1 reads as enabled once
    // start-up is done.
    EXPECT_TRUE(player.takeCommands().empty());
}

TEST(Startup, AFailedOpenIsIgnored)
{
    HeadlessPlayer player(twelveTracks);
    // Opened already: the player's own "open cdaudio" fails.
    char reply[16];
    // Sent straight to the drive, so the recorder's first call is still the player's own open.
    ASSERT_EQ(player.drive.mciSendString("open cdaudio", reply, sizeof reply, 0), 0u);
    player.start();
    // The open did fail, and the next check finds just the two information boxes: no error box was
    // added for it.
    EXPECT_NE(player.recorder.calls().at(0).result, 0u);
    EXPECT_EQ(player.toolkit.messageBoxes().size(), 2u);
}

TEST(Startup, EveryReportedFailureShowsItsOwnBoxAndStartUpGoesOn)
{
    HeadlessPlayer player(twelveTracks);
    // Only the beginning of the command is given; what start-up sends goes on with "tmsf".
    player.scripted.fail("set cdaudio time format");
    player.scripted.fail("seek cdaudio to start");
    player.start();
    // Two information boxes, then one error box for each failing reported command.
    EXPECT_EQ(player.toolkit.messageBoxes().size(), 4u);
    EXPECT_EQ(errorBoxes(player.toolkit), 2u);
    // The track count is asked for after the failed commands, so a full caption shows that
    // start-up went on.
    EXPECT_EQ(player.form.Label7.caption(), "Total Tracks:   12");
}

TEST(Startup, WithNoUsableDriveEveryRefusedCommandIsReportedAndTheWindowStillComesUp)
{
    HeadlessPlayer player(twelveTracks);
    player.scripted.fail("");
    player.start();
    // tmsf, seek to start, then stop's five reported commands.
    EXPECT_EQ(player.toolkit.messageBoxes().size(), 2u + 7u);
    // The refused open is not among the seven, because its failure is not reported.
    EXPECT_EQ(errorBoxes(player.toolkit), 7u);
    EXPECT_EQ(player.form.lblds.caption(), "Disk Status: Stopped");
    // With no answer from the drive, the captions keep their label and have nothing after it.
    EXPECT_EQ(player.form.Label3.caption(), "CD Length:   ");
    EXPECT_EQ(player.form.Label7.caption(), "Total Tracks:   ");
    // Cells begin hidden, and without a track count none is shown.
    EXPECT_TRUE(shownCells(player.form).empty());
}

} // namespace
} // namespace spindl
