// Play, pause, resume, seek and stop as time goes by on the drive's clock.

#include "DriveTestSupport.h"

namespace spindl {
namespace {

using namespace drive_test;
using namespace std::chrono_literals;

// Must match the length of track 3 on the disc the default rig holds, because the expected stop
// positions are worked out from it.
constexpr Milliseconds track3Length = 5min + 41s;
constexpr Milliseconds track4Length = 3min + 58s;

// Each test gets a fresh rig for the backend under test, with the device open and positions
// written as track:minute:second:frame. Tests that call at() first store the clock in start; the
// others move the clock in relative steps with rig.advance.
class DriveTime : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { rig.run({"open cdaudio", "set cdaudio time format tmsf"}); }

    std::string mode() { return rig.reply("status cdaudio mode"); }
    std::string position() { return rig.reply("status cdaudio position"); }
    // Moves the clock to `time` after the first command of the test.
    void at(Milliseconds time) { rig.clock.advanceTo(start + time); }

    DriveRig rig{GetParam()};
    Milliseconds start{0};
};
INSTANTIATE_TEST_SUITE_P(, DriveTime, bothBackends, backendName);

TEST_P(DriveTime, PlayOfOneTrackStopsAtTheStartOfTheNextAfterExactlyItsLength)
{
    start = rig.clock.now();
    rig.run({"play cdaudio from 4 to 5:00:00:00"});
    EXPECT_EQ(mode(), "playing");
    EXPECT_EQ(position(), "04:00:00:00");

    at(1min + 40ms); // 75 frames a second: 40 ms is 3 frames
    EXPECT_EQ(position(), "04:01:00:03");

    // One millisecond short of the end is 237.999 s, or 17849.925 frames. The position rounds down
    // to 17849 frames, which is 3:57:74, so the track has not ended yet.
    at(track4Length - 1ms);
    EXPECT_EQ(mode(), "playing");
    EXPECT_EQ(position(), "04:03:57:74");
    EXPECT_EQ(rig.reply("status cdaudio current track"), "4");

    // The end point is exclusive: on the exact millisecond the play is over and the position
    // already belongs to track 5.
    at(track4Length);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(position(), "05:00:00:00");
    EXPECT_EQ(rig.reply("status cdaudio current track"), "5");

    // Time that passes after the end must not move the position.
    at(track4Length + 10min);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(position(), "05:00:00:00");
}

TEST_P(DriveTime, PlayWithoutEndPointRunsIntoTheNextTracks)
{
    start = rig.clock.now();
    rig.run({"play cdaudio from 4"});
    at(track4Length + 2s);
    EXPECT_EQ(mode(), "playing");
    EXPECT_EQ(position(), "05:00:02:00");
    EXPECT_EQ(rig.reply("status cdaudio current track"), "5");
}

TEST_P(DriveTime, PlayToTheEndOfTheDiscStopsThereAndCannotPlayOn)
{
    start = rig.clock.now();
    // Eight seconds before the end of the last track, which lasts 5:58.
    rig.run({"play cdaudio from 12:05:50:00"});
    at(8s);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(position(), "12:05:58:00");
    // The position now rests on the end of the disc, so a play without a start point has nothing
    // left to play and is refused.
    EXPECT_EQ(rig.send("play cdaudio").result, mci_error::outOfRange);
    EXPECT_EQ(mode(), "stopped");
}

TEST_P(DriveTime, ADataTrackEndsAPlayAsTheEndOfTheDiscWould)
{
    // Data first, as on a mixed-mode disc, and last, as on an Enhanced CD.
    DiscToc disc = *tocOfLengths({"1:00", "2:00", "1:00", "3:00"});
    disc.tracks[0].audio = false;
    disc.tracks[3].audio = false;
    DriveRig data(GetParam(), {disc});
    data.run({"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 2"});
    const Milliseconds from = data.clock.now();
    // Tracks 2 and 3 last 2:00 and 1:00, so the audio runs out after three minutes, where data
    // track 4 begins.
    data.clock.advanceTo(from + 3min - 1s);
    EXPECT_EQ(data.reply("status cdaudio mode"), "playing");
    data.clock.advanceTo(from + 3min);
    EXPECT_EQ(data.reply("status cdaudio mode"), "stopped");
    EXPECT_EQ(data.reply("status cdaudio position"), "04:00:00:00");

    // Started on a data track, a play ends at once; the tracks still count.
    const struct {
        const char* play;
        const char* position;
    } atOnce[] = {
        {"play cdaudio", "04:00:00:00"}, // from where the last play ended
        {"play cdaudio from 1", "01:00:00:00"},
        {"play cdaudio from 4:01:00:00 to 4:02:00:00", "04:01:00:00"},
    };
    // The cases share one drive and their order matters: the first has no start point and relies
    // on the position the play above left at track 4.
    for (const auto& c : atOnce) {
        SCOPED_TRACE(c.play);
        data.run({c.play});
        EXPECT_EQ(data.reply("status cdaudio mode"), "stopped");
        EXPECT_EQ(data.reply("status cdaudio position"), c.position);
    }
    EXPECT_EQ(data.reply("status cdaudio number of tracks"), "4");
}

TEST_P(DriveTime, PlayFromANonTrackPositionKeepsItsFrames)
{
    start = rig.clock.now();
    rig.run({"play cdaudio from 03:02:50:12 to 03:02:51:12"});
    // Half a second is 37.5 frames, rounded down to 37, and 12 + 37 gives frame 49.
    at(500ms);
    EXPECT_EQ(position(), "03:02:50:49"); // 37 frames in half a second
    at(1s);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(position(), "03:02:51:12");
}

TEST_P(DriveTime, PauseKeepsThePositionAndPlayGoesOnFromIt)
{
    start = rig.clock.now();
    rig.run({"play cdaudio from 3"});
    // 400 ms is 30 frames, hence 10:30.
    at(10s + 400ms);
    rig.run({"pause cdaudio"});
    EXPECT_EQ(mode(), "paused");
    EXPECT_EQ(position(), "03:00:10:30");

    // Counted from start, not from the pause, so the drive has been paused for 4 min 49.6 s when
    // play is sent. None of that time may show in the position afterwards.
    at(5min);
    EXPECT_EQ(mode(), "paused");
    EXPECT_EQ(position(), "03:00:10:30");

    rig.run({"play cdaudio"});
    at(5min + 1s);
    EXPECT_EQ(mode(), "playing");
    EXPECT_EQ(position(), "03:00:11:30");
}

TEST_P(DriveTime, ResumeKeepsTheEndPointWhilePlayPlaysToTheEndOfTheDisc)
{
    struct Case {
        const char* goOn;
        const char* modeAfterTrack3;
        const char* positionAfterTrack3;
    };
    // Both cases pause one minute into a play that ends at track 4. They differ only in the
    // command that goes on, and each has its own rig so that no end point carries over.
    for (const Case& c :
         {Case{"resume cdaudio", "stopped", "04:00:00:00"}, Case{"play cdaudio", "playing", "04:00:05:00"}}) {
        SCOPED_TRACE(c.goOn);
        DriveRig r(GetParam());
        r.run({"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 3 to 4"});
        r.advance(1min);
        r.run({"pause cdaudio"});
        r.advance(30s);
        r.run({c.goOn});
        r.advance(1s);
        EXPECT_EQ(r.reply("status cdaudio position"), "03:01:01:00");
        // With the 1:01 already played this makes 5:46, five seconds past the end of track 3. A
        // kept end point has stopped the play at 04:00:00:00; without one it is at 04:00:05:00.
        r.advance(track3Length - 1min + 4s);
        EXPECT_EQ(r.reply("status cdaudio mode"), c.modeAfterTrack3);
        EXPECT_EQ(r.reply("status cdaudio position"), c.positionAfterTrack3);
    }
}

TEST_P(DriveTime, SeekStopsPlayAtTheStartOfTheTrack)
{
    rig.run({"play cdaudio from 2"});
    rig.advance(20s);
    rig.run({"seek cdaudio to 7"});
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(position(), "07:00:00:00");
    EXPECT_EQ(rig.reply("status cdaudio current track"), "7");
    // A minute on, the position is unchanged, so the seek really ended the play and did not just
    // move it.
    rig.advance(1min);
    EXPECT_EQ(position(), "07:00:00:00");
}

TEST_P(DriveTime, StopKeepsThePosition)
{
    rig.run({"play cdaudio from 2"});
    rig.advance(3s);
    rig.run({"stop cdaudio"});
    rig.advance(1min);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(position(), "02:00:03:00");
    // A stopped drive plays on from where it stopped.
    rig.run({"play cdaudio"});
    rig.advance(1s);
    EXPECT_EQ(position(), "02:00:04:00");
}

TEST_P(DriveTime, TheCurrentTrackFollowsThePlay)
{
    // One second before the end of track 1, which the test needs to be 4:12 long.
    rig.run({"play cdaudio from 01:04:11:00"});
    EXPECT_EQ(rig.reply("status cdaudio current track"), "1");
    rig.advance(1s);
    EXPECT_EQ(rig.reply("status cdaudio current track"), "2");
    EXPECT_EQ(position(), "02:00:00:00");
}

TEST_P(DriveTime, PlayAfterAPlayThatEndedStartsFromItsEndPoint)
{
    start = rig.clock.now();
    rig.run({"play cdaudio from 6 to 7"});
    // Longer than track 6, so the play has ended at the start of track 7 well before the next
    // command. The idle time is not counted.
    at(10min);
    rig.run({"play cdaudio"});
    at(10min + 2s);
    EXPECT_EQ(position(), "07:00:02:00");
}

class DriveLatency : public ::testing::TestWithParam<Backend> {};
INSTANTIATE_TEST_SUITE_P(, DriveLatency, bothBackends, backendName);

TEST_P(DriveLatency, APollingLoopEndsOnSimulatedTime)
{
    // Default options: every call costs a millisecond, as a status query
    // would on a real drive, so this loop moves the clock by itself.
    DriveRig rig(GetParam(), {twelveTracks()}, VirtualDrive::Options{});
    rig.run({"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 1 to 1:00:01:00"});
    // The play lasts 1000 ms and each query costs one, so about 1000 polls see it playing; the
    // lower bound leaves ten for other calls. The cap of 100000 ends the loop if the clock stands
    // still.
    int polls = 0;
    while (rig.reply("status cdaudio mode") == "playing" && polls < 100000) ++polls;
    EXPECT_GE(polls, 990);
    EXPECT_LE(polls, 1000);
    EXPECT_EQ(rig.reply("status cdaudio position"), "01:00:01:00");
}

} // namespace
} // namespace spindl
