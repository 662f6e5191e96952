// What the desktop's controls tell of the player follows each click at
// once, in simulated time, never mixes two discs, and a move within the
// track lands inside it whatever the numbers.
#include "bindings/media/NowPlaying.h"

#include "bindings/headless/HeadlessToolkit.h"
#include "bindings/headless/SequenceRandom.h"
#include "bindings/media/PlaybackWatcher.h"
#include "drive/cdaudio/VirtualDrive.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace spindl {

void PrintTo(NowPlaying::Status status, std::ostream* out)
{
    static const char* const names[] = {"stopped", "playing", "paused"};
    *out << names[static_cast<int>(status)];
}

namespace {

using Status = NowPlaying::Status;
constexpr std::int64_t second = 1'000'000;

// The window as the desktop's controls see it: the headless toolkit in
// simulated time, the window's commands through the watcher to the
// virtual drive.
struct WatchedPlayer {
    explicit WatchedPlayer(std::vector<TraySlot> discs) : drive(clock, std::move(discs), {})
    {
        toolkit.attach(form);
        form.load();
    }

    // A click, then what the controls do before they tell what changed.
    void click(Control& control)
    {
        toolkit.click(control);
        watched.askTrackLength();
    }

    SimulatedClock clock;
    VirtualDrive drive;
    PlaybackWatcher watched{drive};
    HeadlessToolkit toolkit{clock};
    SequenceRandom random{{0.5}};
    Form1 form{{watched, toolkit, random, clock}};
    NowPlaying now{form, watched};
};

// Each row: a click, and what the controls tell right after it, before any
// status refresh could have read the drive.
TEST(NowPlaying, FollowsEachClickAtOnce)
{
    WatchedPlayer p({tocOfLengths({"3:00", "2:30", "4:00"})});
    Form1& form = p.form;

    // The refresh an hour away: what the controls tell comes from the
    // clicks alone.
    form.Timer1.setIntervalMs(3'600'000);

    struct Can {
        bool play, pause, next, previous, seek;
    };
    struct Step {
        const char* what;
        Control& clicked;
        Status status;
        Can can;
    };
    const std::vector<Step> steps{
        {"play", form.Command1, Status::playing, {true, true, true, false, true}},
        {"next", form.Command6, Status::playing, {true, true, true, true, true}},
        {"pause", form.Command2, Status::paused, {true, true, true, true, false}},
        // The window says paused, and Play resumes at the new track.
        {"next while paused", form.Command6, Status::paused, {true, true, false, true, false}},
        {"previous while paused", form.Command7, Status::paused, {true, true, true, true, false}},
        {"first track while paused", form.Command11, Status::paused, {true, true, true, false, false}},
        {"play", form.Command1, Status::playing, {true, true, true, false, true}},
        {"mute", form.Command10, Status::playing, {true, true, true, false, true}},
        {"stop", form.Command5, Status::stopped, {true, false, true, false, false}},
        {"next while stopped", form.Command6, Status::stopped, {true, false, true, true, false}},
        // The mode plays its first track at its timer's first tick.
        {"shuffle", form.cmd_shuf, Status::playing, {true, false, true, true, true}},
        {"stop", form.Command5, Status::stopped, {true, false, true, true, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Milliseconds clicked = p.clock.now();
        p.click(step.clicked);
        EXPECT_LT(p.clock.now() - clicked, Milliseconds(100));
        EXPECT_EQ(p.now.status(), step.status);
        const Can can{p.now.canPlay(), p.now.canPause(), p.now.canGoNext(), p.now.canGoPrevious(), p.now.canSeek()};
        EXPECT_EQ(can.play, step.can.play);
        EXPECT_EQ(can.pause, step.can.pause);
        EXPECT_EQ(can.next, step.can.next);
        EXPECT_EQ(can.previous, step.can.previous);
        EXPECT_EQ(can.seek, step.can.seek);
    }
}

// The tray pulled out by hand under a pause or a mode: the window's door
// handlers run (as the window's door follower runs them) and nothing plays.
TEST(NowPlaying, NothingPlaysWhileTheWindowShowsItsDoorOpen)
{
    for (const bool shuffle : {false, true}) {
        SCOPED_TRACE(shuffle ? "shuffle" : "paused");
        WatchedPlayer p({tocOfLengths({"3:00", "2:30", "4:00"})});
        p.click(shuffle ? static_cast<Control&>(p.form.cmd_shuf) : p.form.Command1);
        if (!shuffle) p.click(p.form.Command2);
        ASSERT_NE(p.now.status(), Status::stopped);
        p.form.Command4_MouseDown();
        p.form.Command4_Click();
        EXPECT_EQ(p.now.status(), Status::stopped);
    }
}

// What the drive does by itself is read by the status refresh: a play that
// reaches the end of the disc stops; between a mode's tracks the mode plays
// on.
TEST(NowPlaying, TheDrivesOwnStopIsReadByTheRefresh)
{
    WatchedPlayer p({tocOfLengths({"0:05", "0:05"})});
    p.click(p.form.Command1);
    p.toolkit.advance(Milliseconds(9000));
    EXPECT_EQ(p.now.status(), Status::playing);
    p.toolkit.advance(Milliseconds(3000));
    EXPECT_EQ(p.drive.mode(), "stopped");
    EXPECT_EQ(p.now.status(), Status::stopped);

    p.click(p.form.cmd_shuf);
    std::vector<Status> seen;
    int betweenTracks = 0;
    for (int step = 0; step < 100; ++step) {
        p.toolkit.advance(Milliseconds(250));
        if (!p.form.ShuffleFlag) continue;
        seen.push_back(p.now.status());
        if (p.drive.mode() == "stopped") ++betweenTracks;
    }
    EXPECT_FALSE(p.form.ShuffleFlag) << "both tracks played";
    EXPECT_GT(betweenTracks, 0);
    EXPECT_EQ(seen, std::vector<Status>(seen.size(), Status::playing));
}

// A held search plays on; its release stops the drive before the jump, and
// the controls, told of that stop, still read playing.
TEST(NowPlaying, PlaysOnThroughAHeldSearch)
{
    WatchedPlayer p({tocOfLengths({"3:00"})});
    p.click(p.form.Command1);
    std::vector<Status> told;
    p.watched.onChange = [&](const PlaybackWatcher::Playback&) { told.push_back(p.now.status()); };
    p.toolkit.at(Milliseconds(1500), [&] { p.toolkit.release(p.form.Command8); });
    p.toolkit.press(p.form.Command8);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told, std::vector<Status>(told.size(), Status::playing));
    EXPECT_EQ(p.drive.mode(), "playing");
}

// After the door takes up another disc, nothing read of the disc before is
// told with it: the track's length is that of the new disc's track, or not
// known yet.
TEST(NowPlaying, NoValueOfOneDiscIsToldWithAnother)
{
    WatchedPlayer p({tocOfLengths({"3:00", "2:30"}), tocOfLengths({"2:00", "4:00", "1:00"})});
    std::vector<PlaybackWatcher::Playback> told;
    p.watched.onChange = [&](const PlaybackWatcher::Playback& playback) { told.push_back(playback); };

    p.click(p.form.Command1);
    p.toolkit.advance(Milliseconds(1500));
    ASSERT_EQ(p.watched.playback().trackLengthMicroseconds, 180 * second);
    p.click(p.form.Command5);
    told.clear();

    p.click(p.form.Command4);
    EXPECT_EQ(p.watched.playback(), PlaybackWatcher::Playback{}) << "the door is open: no disc";
    p.click(p.form.Command3);
    ASSERT_EQ(p.drive.traySlot(), 1u);
    EXPECT_FALSE(told.empty());
    for (const PlaybackWatcher::Playback& playback : told) {
        EXPECT_NE(playback.trackLengthMicroseconds, 180 * second) << "the disc before's track 1";
        EXPECT_NE(playback.trackCount, 2) << "the disc before's count";
    }
    EXPECT_EQ(p.watched.playback(), (PlaybackWatcher::Playback{PlaybackWatcher::Mode::stopped, 1, 120 * second, 3}));
}

TEST(NowPlaying, AMoveLandsInsideTheTrack)
{
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t length = 180 * second;
    constexpr std::int64_t lastSecond = 179 * 75;

    struct Move {
        const char* what;
        std::int64_t from, offset, trackLength, frame;
    };
    const std::vector<Move> moves{
        {"on", 60 * second, 10 * second, length, 70 * 75},
        {"back", 60 * second, -10 * second, length, 50 * 75},
        {"to the nearest frame", 60 * second, second / 75 * 10 + 3, length, 60 * 75 + 10},
        {"past the end", 60 * second, 1000 * second, length, lastSecond},
        {"before the start", 60 * second, -1000 * second, length, 0},
        {"the largest offset", 60 * second, most, length, lastSecond},
        {"the least offset", 60 * second, least, length, 0},
        {"the largest offset from the largest place", most, most, length, lastSecond},
        {"the least offset from the least place", least, least, length, 0},
        {"the least offset from the largest place", most, least, length, 0},
        {"none from the largest place", most, 0, length, lastSecond},
        {"a track shorter than a second", 0, 10 * second, second / 2, 0},
        {"a track of unknown length", 0, 10 * second, 0, 0},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        EXPECT_EQ(frameAfterMove(move.from, move.offset, move.trackLength), move.frame);
    }

    struct Place {
        std::int64_t microseconds, frame;
    };
    for (const Place& place : std::vector<Place>{
             {most, lastSecond}, {least, 0}, {-1, 0}, {length, lastSecond}, {61 * second + 133'334, 61 * 75 + 10}}) {
        SCOPED_TRACE(place.microseconds);
        EXPECT_EQ(frameWithinTrack(place.microseconds, length), place.frame);
    }
}

} // namespace
} // namespace spindl
