#include "bindings/headless/HeadlessPlayer.h"
#include "tools/scenario/Scenario.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace spindl {
namespace {

using Commands = std::vector<std::string>;

const std::vector<std::string_view> sixTracks{"4:12", "3:30", "5:01", "2:45", "4:00", "3:15"};

struct Transport : ::testing::Test {
    HeadlessPlayer player{sixTracks};
    Form1& form = player.form;
    HeadlessToolkit& toolkit = player.toolkit;

    void SetUp() override
    {
        player.start();
        player.takeCommands();
    }

    // "on"/"off" for each control the transport handlers change.
    std::map<std::string, std::string> states()
    {
        std::map<std::string, std::string> result;
        auto put = [&](const Control& control, bool on) { result[control.name()] = on ? "on" : "off"; };
        for (const CommandButton* button : {&form.Command1, &form.Command2, &form.Command3, &form.Command4,
                                            &form.Command5, &form.Command6, &form.Command7, &form.Command8,
                                            &form.Command9, &form.Command10, &form.Command11, &form.cmd_rand,
                                            &form.cmd_shuf, &form.cmd_prog})
            put(*button, button->enabled());
        for (const Timer* timer : {&form.Timer1, &form.Timer2, &form.Timer3, &form.ShuffleTimer})
            put(*timer, timer->enabled());
        for (const Label* label : {&form.lblds, &form.lbl_rand, &form.lbl_shuf, &form.lbl_prog, &form.lbl_cue})
            put(*label, label->visible());
        result["lblds caption"] = form.lblds.caption();
        return result;
    }
};

TEST_F(Transport, PlayPauseAndStopSetTheirButtonPatterns)
{
    toolkit.click(form.Command1);
    EXPECT_EQ(player.takeCommands(), (Commands{"set cdaudio time format tmsf", "play cdaudio", "status cdaudio length",
                                               "status cdaudio number of tracks"}));
    auto afterPlay = states();
    EXPECT_EQ(afterPlay, (std::map<std::string, std::string>{
                             {"Command1", "off"},     {"Command2", "on"},      {"Command3", "off"},
                             {"Command4", "off"},     {"Command5", "on"},      {"Command6", "on"},
                             {"Command7", "on"},      {"Command8", "on"},      {"Command9", "on"},
                             {"Command10", "on"},     {"Command11", "on"},     {"cmd_rand", "on"},
                             {"cmd_shuf", "on"},      {"cmd_prog", "on"},      {"Timer1", "on"},
                             {"Timer2", "off"},       {"Timer3", "off"},       {"ShuffleTimer", "off"},
                             {"lblds", "on"},         {"lbl_rand", "off"},     {"lbl_shuf", "off"},
                             {"lbl_prog", "off"},     {"lbl_cue", "off"},      {"lblds caption", "Disk Status: Playing"},
                         }));
    EXPECT_EQ(player.drive.mode(), "playing");

    toolkit.click(form.Command2);
    EXPECT_EQ(player.takeCommands(), (Commands{"set cdaudio audio all on", "pause cdaudio"}));
    auto expected = afterPlay;
    for (const char* name : {"Command8", "Command2", "Command9", "Command10"}) expected[name] = "off";
    expected["Command1"] = "on";
    expected["lblds caption"] = "Disk Status: Paused";
    EXPECT_EQ(states(), expected);
    EXPECT_EQ(player.drive.mode(), "paused");

    toolkit.click(form.Command5);
    EXPECT_EQ(player.takeCommands(),
              (Commands{"stop cdaudio", "status cdaudio current track", "seek cdaudio to 1", "status cdaudio length",
                        "status cdaudio number of tracks"}));
    expected["Command4"] = "on";
    expected["Command11"] = "on";
    expected["lblds caption"] = "Disk Status: Stopped";
    EXPECT_EQ(states(), expected);  // stop leaves mute as pause left it
}

TEST_F(Transport, PauseThenPlayGoesOnFromThePausedPosition)
{
    toolkit.click(form.Command1);
    toolkit.advance(Milliseconds(10'000));
    toolkit.click(form.Command2);
    const long paused = player.drive.positionFrames();
    toolkit.advance(Milliseconds(5'000));
    toolkit.click(form.Command1);
    EXPECT_EQ(player.drive.mode(), "playing");
    EXPECT_LE(std::abs(player.drive.positionFrames() - paused), 2);
}

TEST_F(Transport, StopReturnsToTheStartOfTheCurrentTrack)
{
    toolkit.click(form.lbl1[4]);
    toolkit.click(form.Command1);
    toolkit.advance(Milliseconds(20'000));
    player.takeCommands();
    toolkit.click(form.Command5);
    EXPECT_EQ(player.takeCommands()[2], "seek cdaudio to 5");
    toolkit.advance(Milliseconds(1000));
    EXPECT_EQ(form.lblet5.caption(), "00:00");
    EXPECT_EQ(form.Label2.caption(), "Current Selection:   5");
}

TEST_F(Transport, StopDuringAnyModeEndsAllOfThem)
{
    form.RandomFlag = form.ShuffleFlag = form.ProgramFlag = true;
    form.ShufflePos = 3;
    form.ProgramPos = 2;
    for (Timer* timer : form.timers()) timer->setEnabled(true);
    for (Label* label : {&form.lbl_rand, &form.lbl_shuf, &form.lbl_prog, &form.lbl_cue}) label->setVisible(true);
    form.cmd_prog.setCaption("End Program");
    for (CommandButton* button : {&form.cmd_rand, &form.cmd_shuf, &form.cmd_prog}) button->setEnabled(false);

    toolkit.click(form.Command5);
    auto now = states();
    for (const char* name : {"Timer2", "Timer3", "ShuffleTimer", "lbl_rand", "lbl_shuf", "lbl_prog", "lbl_cue"})
        EXPECT_EQ(now[name], "off") << name;
    for (const char* name : {"cmd_rand", "cmd_shuf", "cmd_prog", "Timer1"}) EXPECT_EQ(now[name], "on") << name;
    EXPECT_EQ(form.cmd_prog.caption(), "Program");
    EXPECT_FALSE(form.RandomFlag || form.ShuffleFlag || form.ProgramFlag);
    EXPECT_EQ(form.ShufflePos, 0);
    EXPECT_EQ(form.ProgramPos, 0);
}

TEST_F(Transport, PauseEndsRandomAndShuffleButKeepsProgramMode)
{
    form.RandomFlag = form.ShuffleFlag = form.ProgramFlag = true;
    form.ShufflePos = 3;
    form.ProgramPos = 2;
    for (Timer* timer : form.timers()) timer->setEnabled(true);
    form.Command2.setEnabled(true);
    toolkit.click(form.Command2);
    EXPECT_FALSE(form.RandomFlag || form.ShuffleFlag);
    EXPECT_TRUE(form.ProgramFlag);
    EXPECT_EQ(form.ProgramPos, 2);
    EXPECT_TRUE(form.Timer3.enabled());
    EXPECT_FALSE(form.Timer2.enabled() || form.ShuffleTimer.enabled());
}

TEST_F(Transport, FirstTrackReplaysOnlyWhenTheDiscWasPlaying)
{
    const Commands goToFirst{"status cdaudio mode",   "seek cdaudio to start", "status cdaudio number of tracks",
                             "status cdaudio mode",   "stop cdaudio",          "seek cdaudio to 1"};
    toolkit.click(form.lbl1[3]);
    toolkit.click(form.Command1);
    player.takeCommands();
    toolkit.click(form.Command11);
    Commands whilePlaying = goToFirst;
    whilePlaying.push_back("play cdaudio");
    EXPECT_EQ(player.takeCommands(), whilePlaying);
    EXPECT_EQ(player.drive.mode(), "playing");

    toolkit.click(form.Command2);
    toolkit.click(form.Command11);
    player.takeCommands();
    EXPECT_EQ(player.drive.mode(), "stopped");
    EXPECT_EQ(form.lblds.caption(), "Disk Status: Paused");
    EXPECT_EQ(form.lbl1[0].foreColor(), colors::red);
}

TEST_F(Transport, MuteStopPlayPlaysSilentlyWhileTheStatusSaysPlaying)
{
    toolkit.click(form.Command10);
    toolkit.click(form.Command5);
    toolkit.click(form.Command1);
    EXPECT_FALSE(player.drive.audioOn());
    EXPECT_EQ(form.lblds.caption(), "Disk Status: Playing");
}

TEST_F(Transport, AShortDiscLengthReplyLeavesOnlyThePrefix)
{
    player.scripted.reply("status cdaudio length", "00:");
    toolkit.click(form.Command1);
    EXPECT_EQ(form.Label3.caption(), "CD Length:   ");
}

} // namespace
} // namespace spindl
