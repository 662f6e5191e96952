#include "drive/audio/PlaybackLedger.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace spindl {
namespace {

StreamTiming timing(std::int64_t read, std::int64_t write, std::int64_t latency, std::int64_t since, bool playing)
{
    StreamTiming t;
    t.readIndex = read;
    t.readIndexValid = true;
    t.writeIndex = write;
    t.writeIndexValid = true;
    t.deviceLatency = latency;
    t.sinceUnderrun = since;
    t.playing = playing;
    return t;
}

struct HeardCase {
    const char* what;
    StreamTiming timing;
    std::int64_t heard;
};

TEST(HeardStreamPosition, TakesWhatTheDeviceStillHoldsOfTheStream)
{
    const HeardCase cases[] = {
        {"playing for a while: the device's whole buffer is ahead", timing(10000, 12000, 600, 50000, true), 9400},
        {"just restarted: the device first plays its silence", timing(10000, 12000, 600, 200, true), 9800},
        {"dry for a while: everything handed on is heard", timing(10000, 10000, 600, 5000, false), 10000},
        {"just ran dry: the last frames are still in the device", timing(10000, 10000, 600, 250, false), 9650},
        {"never run: the server reports -1 as for ever", timing(0, 2205, 600, INT64_MAX, false), 0},
    };
    for (const HeardCase& c : cases) EXPECT_EQ(heardStreamPosition(c.timing), c.heard) << c.what;
}

// A stream whose device holds 100 frames and that has been playing for long.
class Ledger : public ::testing::Test {
protected:
    void playingAt(std::int64_t heardPosition, std::int64_t write)
    {
        ledger.report(timing(heardPosition + 100, write, 100, 1'000'000, true));
    }

    PlaybackLedger ledger;
};

TEST_F(Ledger, FollowsTheHeardPositionWithinTheWrittenFrames)
{
    ledger.wrote(1000);
    ledger.wrote(500);
    playingAt(0, 1500);
    EXPECT_EQ(ledger.heardIndex(), 0);
    playingAt(700, 1500);
    EXPECT_EQ(ledger.heardIndex(), 700);
    EXPECT_FALSE(ledger.allHeard());
    // A server position past the written frames (a stale latency) is no
    // frame heard beyond the supplied ones.
    playingAt(1700, 1500);
    EXPECT_EQ(ledger.heardIndex(), 1500);
    EXPECT_TRUE(ledger.allHeard());
}

TEST_F(Ledger, NeverGoesBack)
{
    ledger.wrote(2000);
    playingAt(1200, 2000);
    // Corking rewinds the device: the server reads from an earlier place.
    ledger.report(timing(1100, 2000, 100, 0, false));
    EXPECT_EQ(ledger.heardIndex(), 1200);
}

TEST_F(Ledger, StaysWhileHeldAndFollowsAgainAfterwards)
{
    ledger.wrote(2000);
    playingAt(300, 2000);
    ledger.hold(true);
    playingAt(500, 2000);
    EXPECT_EQ(ledger.heardIndex(), 300);
    ledger.hold(false);
    playingAt(520, 2000);
    EXPECT_EQ(ledger.heardIndex(), 520);
}

TEST_F(Ledger, IgnoresAStaleReadIndex)
{
    ledger.wrote(2000);
    StreamTiming stale = timing(900, 2000, 100, 1'000'000, true);
    stale.readIndexValid = false;
    ledger.report(stale);
    EXPECT_EQ(ledger.heardIndex(), 0);
}

// The stream's positions run on from one run to the next; a run after a
// discard starts where the server read when the write arrived (here 5000,
// while the first run ended at 8000), which only a later report tells.
TEST_F(Ledger, CountsDroppedFramesAsPassedAndPlacesTheNextRunFromTheWriteIndex)
{
    ledger.wrote(8000);
    playingAt(4000, 8000);
    ASSERT_EQ(ledger.heardIndex(), 4000);

    ledger.discard();
    EXPECT_EQ(ledger.heardIndex(), 8000);
    EXPECT_TRUE(ledger.allHeard());

    ledger.wrote(300);
    // Taken before that write reached the server: its write index is stale.
    StreamTiming beforeWrite = timing(5100, 8000, 100, 1'000'000, true);
    beforeWrite.writeIndexValid = false;
    ledger.report(beforeWrite);
    EXPECT_EQ(ledger.heardIndex(), 8000);

    ledger.wrote(200);
    // The device still plays the first run's last frames before 5000.
    playingAt(4950, 5500);
    EXPECT_EQ(ledger.heardIndex(), 8000);
    playingAt(5040, 5500);
    EXPECT_EQ(ledger.heardIndex(), 8040);
    ledger.wrote(100);
    playingAt(5600, 5600);
    EXPECT_EQ(ledger.heardIndex(), 8600);
    EXPECT_TRUE(ledger.allHeard());
}

TEST_F(Ledger, DropsFramesWhileHeld)
{
    ledger.wrote(3000);
    playingAt(1000, 3000);
    ledger.hold(true);
    ledger.discard();
    EXPECT_EQ(ledger.heardIndex(), 3000);
    ledger.wrote(500);
    ledger.report(timing(2000, 2500, 100, 0, false));
    EXPECT_EQ(ledger.heardIndex(), 3000);
    ledger.hold(false);
    playingAt(2100, 2500);
    EXPECT_EQ(ledger.heardIndex(), 3100);
}

TEST_F(Ledger, DiscardsBeforeARunIsPlacedLoseNothing)
{
    ledger.wrote(400);
    ledger.discard();
    ledger.wrote(400);
    ledger.discard();
    ledger.wrote(100);
    EXPECT_EQ(ledger.heardIndex(), 800);
    EXPECT_EQ(ledger.supplied(), 900);
    playingAt(60, 100);
    EXPECT_EQ(ledger.heardIndex(), 860);
}

} // namespace
} // namespace spindl
