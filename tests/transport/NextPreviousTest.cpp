// Next and previous track: command order, call forms, which failures are
// reported, what counts as playing, the limits outside the modes and the
// stepping through the program and shuffle lists.
#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace test;

const std::vector<std::string_view> twelveTracks{"4:12", "3:05", "5:41", "3:58", "4:27", "2:49",
                                                 "3:33", "5:02", "4:16", "3:21", "4:45", "5:58"};

CommandButton& button(Form1& form, bool next)
{
    return next ? form.Command6 : form.Command7;
}

// What a move sends before GoToTrack: the mode and the current track (next
// also the track count), then a stop and a first seek to `target`.
Commands moveStart(bool next, int target)
{
    Commands sent{"status cdaudio mode", "status cdaudio current track"};
    if (next) sent.push_back("status cdaudio number of tracks");
    return sent + Commands{"stop cdaudio", "seek cdaudio to " + std::to_string(target)};
}

TEST(NextPrevious, NextWhilePlayingTrack3Of12)
{
    TestPlayer p{twelveTracks};
    p.playTrack(3);
    p.toolkit.click(p.form.Command6);

    EXPECT_EQ(p.commands(), moveStart(true, 4) + goToTrack(4) + Commands{"play cdaudio from 4"});
    for (const LoggedCall& call : p.log()) EXPECT_TRUE(call.replyWanted) << call.command;
    EXPECT_EQ(p.drive.mode(), "playing");
    EXPECT_EQ(p.currentTrack(), 4);
    EXPECT_EQ(p.form.Label7.caption(), "Total Tracks:   12");
    EXPECT_EQ(redCells(p.form), std::vector<int>{3});
    EXPECT_EQ(errorBoxes(p.toolkit), 0u);
}

TEST(NextPrevious, PreviousWhilePlayingStopsEarlierAndLeavesTheTrackCountAlone)
{
    TestPlayer p{twelveTracks};
    p.playTrack(5);
    p.form.Label7.setCaption("unchanged");
    p.toolkit.click(p.form.Command7);

    EXPECT_EQ(p.takeCommands(), moveStart(false, 4) + goToTrack(4) + Commands{"play cdaudio from 4"});
    EXPECT_EQ(p.form.Label7.caption(), "unchanged");
    EXPECT_EQ(p.currentTrack(), 4);
    EXPECT_EQ(p.drive.mode(), "playing");
}

TEST(NextPrevious, LimitsOutsideTheModes)
{
    struct Case {
        bool next;
        int from;
        int target;
    };
    TestPlayer p{twelveTracks};
    for (const Case& c : {Case{true, 12, 12}, Case{true, 11, 12}, Case{false, 1, 1}, Case{false, 2, 1}}) {
        SCOPED_TRACE((c.next ? "next from " : "previous from ") + std::to_string(c.from));
        p.playTrack(c.from);
        p.toolkit.click(button(p.form, c.next));
        const Commands sent = p.takeCommands();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(seekTarget(sent), std::to_string(c.target));
        EXPECT_EQ(sent.back(), "play cdaudio from " + std::to_string(c.target));
        EXPECT_EQ(p.currentTrack(), c.target);
        EXPECT_EQ(p.drive.mode(), "playing");
    }
}

// The points where the two buttons differ in what they report, and the
// commands both report; a failure never ends the click early.
TEST(NextPrevious, ReportedAndIgnoredFailures)
{
    struct Case {
        bool next;
        bool playing;
        std::string failing; // the first command with this prefix fails
        std::size_t boxes;
    };
    const std::vector<Case> cases{
        {true, true, "seek cdaudio to ", 0},
        {false, true, "seek cdaudio to ", 1},
        {true, true, "play cdaudio from ", 1},
        {false, true, "play cdaudio from ", 0},
        {true, false, "set cdaudio audio all on", 0},
        {false, false, "set cdaudio audio all on", 1},
        {true, false, "set cdaudio audio all off", 1},
        {false, false, "set cdaudio audio all off", 1},
        {true, false, "play cdaudio from ", 1},
        {false, false, "play cdaudio from ", 1},
        {true, true, "status cdaudio mode", 1},
        {true, true, "stop cdaudio", 1},
        {false, true, "stop cdaudio", 1},
    };
    TestPlayer p{twelveTracks};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.next ? "next" : "previous") + (c.playing ? " playing, " : " paused, ") + c.failing);
        p.playTrack(6);
        if (!c.playing) {
            p.toolkit.click(p.form.Command2);
            p.clearLog();
        }
        const std::size_t before = errorBoxes(p.toolkit);
        p.scripted.fail(c.failing, 1);
        p.toolkit.click(button(p.form, c.next));
        EXPECT_EQ(errorBoxes(p.toolkit) - before, c.boxes);

        const Commands sent = p.takeCommands();
        ASSERT_FALSE(sent.empty());
        // A failed mode query reads as not playing: the move is cued.
        const bool cued = !c.playing || c.failing == "status cdaudio mode";
        const std::string target = c.next ? "7" : "5";
        EXPECT_EQ(sent.back(), cued ? "set cdaudio audio all on" : "play cdaudio from " + target);
        EXPECT_EQ(seekTarget(sent), target);
    }
}

TEST(NextPrevious, WhatCountsAsPlaying)
{
    struct Case {
        const char* name;
        std::string modeReply; // scripted; empty: the drive is paused for real
        bool cued;
    };
    const std::vector<Case> cases{
        {"seeking", "seeking", false},
        {"paused", "", true},
        {"stopped", "stopped", true},
        {"capital letters", "PLAYING", true},
    };
    for (bool next : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(next ? "next, " : "previous, ") + c.name);
            TestPlayer p{twelveTracks};
            p.playTrack(6);
            if (c.modeReply.empty()) {
                p.toolkit.click(p.form.Command2);
                ASSERT_EQ(p.drive.mode(), "paused");
            } else {
                p.scripted.reply("status cdaudio mode", c.modeReply);
            }
            p.clearLog();
            p.toolkit.click(button(p.form, next));

            const int target = next ? 7 : 5;
            const std::string play = "play cdaudio from " + std::to_string(target);
            // GoToTrack asks again and reads "seeking" as not playing, so it
            // never plays here.
            const Commands ending =
                c.cued ? Commands{"set cdaudio audio all off", play, "stop cdaudio", "set cdaudio audio all on"}
                       : Commands{play};
            EXPECT_EQ(p.takeCommands(), moveStart(next, target) + goToTrack(target) + ending);
            EXPECT_EQ(p.currentTrack(), target);
            EXPECT_EQ(p.drive.mode(), c.cued ? "stopped" : "playing");
            EXPECT_TRUE(p.drive.audioOn());
            EXPECT_EQ(errorBoxes(p.toolkit), 0u);
        }
    }
}

TEST(NextPrevious, ACuedMoveWhileMutedEndsWithTheAudioOnAndTheFlagCleared)
{
    for (bool next : {true, false}) {
        SCOPED_TRACE(next ? "next" : "previous");
        TestPlayer p{twelveTracks};
        p.toolkit.click(p.form.Command10);
        ASSERT_TRUE(p.form.MuteFlag);
        ASSERT_FALSE(p.drive.audioOn());

        p.toolkit.click(button(p.form, next));
        EXPECT_TRUE(p.drive.audioOn());
        EXPECT_FALSE(p.form.MuteFlag);
        EXPECT_EQ(p.drive.mode(), "stopped");
        EXPECT_EQ(p.form.lblds.caption(), "Disk Status: Muted (Playing)");
    }
}

// Stepping through the program or shuffle list with the drive stopped on
// track 1, where outside the lists next would go to 2 and previous to 1.
TEST(NextPrevious, SteppingThroughTheLists)
{
    struct Case {
        const char* name;
        bool next;
        std::vector<std::int16_t> entries; // positions 1 upward; the rest empty
        std::int16_t position;
        int target;
        std::int16_t positionAfter;
    };
    std::vector<std::int16_t> full;
    for (int i = 1; i <= PlayerState::listPositions; ++i) full.push_back(static_cast<std::int16_t>(i % 12 + 1));

    const std::vector<Case> cases{
        {"next from 0", true, {5, 9, 2}, 0, 5, 1},
        {"next in the middle", true, {5, 9, 2}, 1, 9, 2},
        {"next at the last entry", true, {5, 9, 2}, 3, 2, 3},
        {"next on a one-entry list", true, {8}, 1, 8, 1},
        {"next at position 30 of a full list", true, full, 30, full[29], 30},
        {"next at position 29 of a full list", true, full, 29, full[29], 30},
        {"next with an empty list", true, {}, 0, 2, 0},
        {"previous from 0", false, {5, 9, 2}, 0, 5, 1},
        {"previous from 1", false, {5, 9, 2}, 1, 5, 1},
        {"previous from the last entry", false, {5, 9, 2}, 3, 9, 2},
        {"previous at position 30 of a full list", false, full, 30, full[28], 29},
        {"previous with an empty list", false, {}, 0, 1, 0},
    };
    TestPlayer p{twelveTracks};
    for (bool shuffle : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shuffle ? "shuffle, " : "program, ") + c.name);
            PlayerState::TrackList list{};
            for (int position = 1; position <= PlayerState::listPositions; ++position)
                list[position] = position <= int(c.entries.size()) ? c.entries[position - 1] : PlayerState::emptyEntry;
            (shuffle ? p.form.ShuffleFlag : p.form.ProgramFlag) = true;
            (shuffle ? p.form.ShuffleList : p.form.ProgramList) = list;
            (shuffle ? p.form.ShufflePos : p.form.ProgramPos) = c.position;
            p.clearLog();

            p.toolkit.click(button(p.form, c.next));
            EXPECT_EQ(seekTarget(p.takeCommands()), std::to_string(c.target));
            EXPECT_EQ(shuffle ? p.form.ShufflePos : p.form.ProgramPos, c.positionAfter);
            EXPECT_EQ(redCells(p.form), std::vector<int>{c.target - 1});
            EXPECT_EQ(p.currentTrack(), c.target);
            // The other list and its position are not touched.
            EXPECT_EQ(shuffle ? p.form.ProgramPos : p.form.ShufflePos, 0);

            // Back to the stopped state on track 1 for the next case.
            p.form.ShuffleFlag = p.form.ProgramFlag = false;
            p.form.ShufflePos = p.form.ProgramPos = 0;
            p.toolkit.click(p.form.Command11);
        }
    }
    EXPECT_EQ(errorBoxes(p.toolkit), 0u);
}

enum class ListMode { program, shuffle };
enum class MoveFrom { playingEntry1, playingEntry2, stoppedBeforeTheFirstEntry };

struct ListMoveCase {
    const char* name;
    ListMode mode;
    bool next;
    MoveFrom from;
    int targetPosition; // the list position the move lands on
};

// A move inside a list that plays keeps the list's order. While an entry
// plays, the target plays as the mode plays its entries (to the start of
// the next track, the disc's last one to the end of the disc) and the list
// goes on after it; with the drive stopped the target is cued, and the
// mode's next tick plays it before the entries after it.
TEST(NextPrevious, MovesInAPlayingListKeepItsOrder)
{
    const std::vector<std::string_view> fourTracks = sameLengths(4, "0:10");
    const Milliseconds trackTime = trackLength("0:10");
    const std::vector<ListMoveCase> cases{
        {"program, next during entry 1", ListMode::program, true, MoveFrom::playingEntry1, 2},
        {"program, previous during entry 2", ListMode::program, false, MoveFrom::playingEntry2, 1},
        {"program, next before the first entry", ListMode::program, true, MoveFrom::stoppedBeforeTheFirstEntry, 1},
        {"program, previous before the first entry", ListMode::program, false, MoveFrom::stoppedBeforeTheFirstEntry, 1},
        {"shuffle, next during entry 1", ListMode::shuffle, true, MoveFrom::playingEntry1, 2},
        {"shuffle, previous during entry 2", ListMode::shuffle, false, MoveFrom::playingEntry2, 1},
        {"shuffle, next before the first entry", ListMode::shuffle, true, MoveFrom::stoppedBeforeTheFirstEntry, 1},
        {"shuffle, previous before the first entry", ListMode::shuffle, false, MoveFrom::stoppedBeforeTheFirstEntry, 1},
    };
    for (const ListMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool shuffle = c.mode == ListMode::shuffle;
        const bool cued = c.from == MoveFrom::stoppedBeforeTheFirstEntry;
        // Both lists begin 3, 1, 4; the shuffled one ends with 2.
        TestPlayer p{fourTracks, {0.5, 0.0, 0.9, 0.3}, Refresh::stopped};
        Form1& form = p.form;
        if (shuffle) {
            p.toolkit.click(form.cmd_shuf);
        } else {
            p.toolkit.click(form.cmd_prog);
            for (int track : {3, 1, 4}) p.toolkit.click(form.lbl1[track - 1]);
            p.toolkit.click(form.cmd_prog);
        }
        const std::vector<int> list = shuffle ? std::vector<int>{3, 1, 4, 2} : std::vector<int>{3, 1, 4};
        ASSERT_EQ(entries(shuffle ? form.ShuffleList : form.ProgramList, static_cast<int>(list.size())), list);
        const auto position = [&] { return shuffle ? form.ShufflePos : form.ProgramPos; };
        const auto active = [&] { return shuffle ? form.ShuffleFlag : form.ProgramFlag; };
        if (!cued) {
            const int entry = c.from == MoveFrom::playingEntry1 ? 1 : 2;
            ASSERT_TRUE(p.advanceUntil([&] { return position() == entry && p.drive.mode() == "playing"; },
                                       Milliseconds(60000)));
            p.toolkit.advance(Milliseconds(3000));
        }
        p.clearLog();
        const Milliseconds moved = p.now();
        p.toolkit.click(button(form, c.next));
        EXPECT_EQ(position(), c.targetPosition);
        ASSERT_TRUE(p.advanceUntil([&] { return !active(); }, Milliseconds(120000)));

        const auto at = [&](int listPosition) { return list[static_cast<std::size_t>(listPosition - 1)]; };
        Commands expected;
        if (cued) expected.push_back("play cdaudio from " + std::to_string(at(c.targetPosition)));
        for (int k = c.targetPosition; k <= static_cast<int>(list.size()); ++k) expected.push_back(modePlay(at(k), 4));
        CallLog plays = playsOf(p.log());
        EXPECT_EQ(commandsOf(plays), expected);

        // Each entry follows the one before within a tick of its end; a cue
        // is no entry.
        if (cued && !plays.empty()) plays.erase(plays.begin());
        const std::vector<Milliseconds> lengths(plays.size(), trackTime);
        expectBackToBack(plays, lengths, moved, shuffle ? Milliseconds(2600) : Milliseconds(2100));
    }
}

// Track numbers read from replies can be 0, negative or huge; they go into
// the commands as they are and never overflow.
TEST(NextPrevious, TargetsFromOddCurrentTrackReplies)
{
    struct Case {
        bool next;
        std::string reply;
        std::string target;
    };
    const std::vector<Case> cases{
        {true, "", "1"},
        {false, "", "-1"},
        {false, "1", "1"},
        {true, "99999999999", "12"},
        {false, "99999999999", "2147483646"},
        {false, "-99999999999", "-2147483648"},
        {true, "-99999999999", "-2147483647"},
    };
    TestPlayer p{twelveTracks};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.next ? "next, " : "previous, ") + "current track \"" + c.reply + "\"");
        p.scripted.reply("status cdaudio current track", c.reply);
        p.clearLog();
        p.toolkit.click(button(p.form, c.next));
        const Commands sent = p.takeCommands();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(seekTarget(sent), c.target);
        EXPECT_EQ(sent.back(), "set cdaudio audio all on");
    }
}

} // namespace
} // namespace spindl
