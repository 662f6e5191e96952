// The sound output that follows the sound server, in simulated time: the
// "server" is a silent sink that behaves like one (a latency, a late pause
// confirmation, a start that fails while the server is down, a loss), so
// the heard index can be checked to the frame across every change.

#include "DriveTestSupport.h"

#include "drive/audio/FollowingSink.h"

#include <gtest/gtest.h>

#include <optional>

namespace spindl {
namespace {

using namespace drive_test;
using namespace std::chrono_literals;

constexpr std::int64_t rate = cd::sampleRate;

std::int64_t framesIn(Milliseconds time)
{
    return time.count() * rate / 1000;
}

// Supplies frames 0, 1, 2, ... up to an end (none: for ever), each carrying
// its own index (indexOf() reads it back).
class CountingSupplier final : public FrameSupplier {
public:
    explicit CountingSupplier(std::optional<std::int64_t> end = std::nullopt) : end_(end) {}

    Supplied supply(std::span<std::int16_t> out) override
    {
        const auto frames = static_cast<std::int64_t>(out.size() / 2);
        const std::int64_t given = end_ ? std::min(frames, *end_ - next_) : frames;
        for (std::int64_t i = 0; i < given; ++i) {
            out[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>((next_ + i) & 0x7fff);
            out[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(((next_ + i) >> 15) & 0x7fff);
        }
        next_ += given;
        return {static_cast<std::size_t>(given), end_ && next_ == *end_};
    }

    std::int64_t supplied() const { return next_; }

    // The index a captured frame carries; -1 for silence.
    static std::int64_t indexOf(const std::vector<std::int16_t>& captured, std::size_t frame)
    {
        const std::int16_t left = captured[2 * frame], right = captured[2 * frame + 1];
        if (left == 0 && right == 0) return -1;
        return std::int64_t{left} + (std::int64_t{right} << 15);
    }

private:
    std::optional<std::int64_t> end_;
    std::int64_t next_ = 0;
};

const std::string lostLine = "sound lost (the sound server went away: Connection terminated); the disc plays on "
                             "silently until the sound server answers again";

struct FollowingRig {
    explicit FollowingRig(std::optional<std::int64_t> end = std::nullopt, Milliseconds latency = 300ms)
        : supplier(end),
          serverLatency(latency),
          sink(clock, options())
    {
    }

    FollowingSink::Options options()
    {
        FollowingSink::Options made;
        made.server = [this](std::string&) -> std::unique_ptr<AudioSink> {
            ++attempts;
            clock.advanceBy(connectTime);
            SilentSink::Options server;
            server.latency = serverLatency;
            server.pauseConfirmation = 40ms;
            if (!serverUp) server.startError = "no sound server: Connection refused";
            auto output = std::make_unique<SilentSink>(clock, server);
            output->capture(true);
            playing = serverUp ? output.get() : nullptr;
            return output;
        };
        made.report = [this](const std::string& line) { told.push_back(line); };
        made.threaded = false;
        return made;
    }

    // The server goes away mid-play.
    void loseServer()
    {
        serverUp = false;
        ASSERT_NE(playing, nullptr);
        playing->lose("the sound server went away: Connection terminated");
        playing = nullptr;
    }

    // Lets `time` pass in steps of 10 ms, checking at each that the heard
    // index is where the time says: `heardAt0` plus the time played.
    void playFor(Milliseconds time, std::int64_t heardAt0)
    {
        for (Milliseconds passed{0}; passed < time; passed += 10ms) {
            clock.advanceBy(10ms);
            ASSERT_EQ(sink.heardIndex(), heardAt0 + framesIn(clock.now() - started)) << "at " << clock.now().count();
        }
    }

    SimulatedClock clock;
    CountingSupplier supplier;
    Milliseconds serverLatency;
    Milliseconds connectTime{0}; // what each try of the server takes
    bool serverUp = true;
    int attempts = 0;
    SilentSink* playing = nullptr; // the server's output while it plays
    std::vector<std::string> told;
    FollowingSink sink;
    Milliseconds started{0};
};

TEST(FollowingSink, ALostServerGoesOnInTimeFromTheHeardPositionAndComesBackWhenItAnswers)
{
    FollowingRig rig;
    ASSERT_TRUE(rig.sink.start(rig.supplier));
    rig.sink.setPaused(false);
    rig.playFor(1s, 0);
    // The server took its latency's worth ahead.
    EXPECT_EQ(rig.supplier.supplied(), framesIn(1300ms));

    rig.loseServer();
    EXPECT_FALSE(rig.sink.onServer());
    EXPECT_EQ(rig.told, std::vector<std::string>{lostLine});
    // The 300 ms the server had taken pass as they would have, then the
    // supplier's frames carry on from where the server left them.
    rig.playFor(300ms, 0);
    EXPECT_EQ(rig.supplier.supplied(), framesIn(1300ms));
    rig.playFor(2700ms, 0);
    EXPECT_EQ(rig.supplier.supplied(), framesIn(4000ms));
    // Tried again after 100, 300, 700, 1500 and 2500 ms: a back-off, never a busy loop.
    EXPECT_EQ(rig.attempts, 1 + 5);
    EXPECT_EQ(rig.told.size(), 1u) << "a failed retry was told";

    rig.serverUp = true;
    for (int step = 0; step < 200 && rig.told.size() < 2; ++step) rig.playFor(10ms, 0);
    ASSERT_EQ(rig.told, (std::vector<std::string>{lostLine, "sound is back"}));
    EXPECT_TRUE(rig.sink.onServer());
    EXPECT_EQ(rig.attempts, 1 + 6);
    // The server's output goes on from there, its latency ahead.
    rig.playFor(1s, 0);
    EXPECT_EQ(rig.supplier.supplied(), framesIn(rig.clock.now() + 300ms));
}

TEST(FollowingSink, WithoutAServerItPlaysInTimeAndTriesAgainOnlyWhilePlaying)
{
    FollowingRig rig;
    rig.serverUp = false;
    ASSERT_TRUE(rig.sink.start(rig.supplier));
    EXPECT_EQ(rig.told, std::vector<std::string>{"no sound (no sound server: Connection refused); the disc plays "
                                                 "on silently until a sound server answers"});
    EXPECT_FALSE(rig.sink.onServer());
    // Paused: nothing is tried, however long.
    rig.clock.advanceBy(10s);
    EXPECT_EQ(rig.sink.heardIndex(), 0);
    EXPECT_EQ(rig.attempts, 1);

    // A resume tries at once.
    rig.started = rig.clock.now();
    rig.sink.setPaused(false);
    EXPECT_EQ(rig.attempts, 2);
    rig.playFor(250ms, 0);
    EXPECT_EQ(rig.attempts, 3); // 100 ms after the failure at the resume... and then 200 ms later
    EXPECT_EQ(rig.sink.heardIndex(), framesIn(250ms));

    rig.serverUp = true;
    for (int step = 0; step < 200 && rig.told.size() < 2; ++step) rig.playFor(10ms, 0);
    ASSERT_EQ(rig.told.size(), 2u);
    EXPECT_EQ(rig.told[1], "sound is back");
    rig.playFor(500ms, 0);

    // Paused on the server, the heard index settles once the pause is confirmed.
    const std::int64_t atPause = rig.sink.heardIndex();
    rig.sink.setPaused(true);
    rig.clock.advanceBy(20ms);
    EXPECT_EQ(rig.sink.heardIndex(), atPause);
    rig.clock.advanceBy(1s);
    EXPECT_EQ(rig.sink.heardIndex(), atPause);
    EXPECT_EQ(rig.told.size(), 2u);
}

TEST(FollowingSink, APlayReachesItsEndAfterALossAtItsTime)
{
    const std::int64_t end = framesIn(2s);
    FollowingRig rig(end);
    ASSERT_TRUE(rig.sink.start(rig.supplier));
    rig.sink.setPaused(false);
    rig.playFor(1s, 0);
    EXPECT_EQ(rig.supplier.supplied(), framesIn(1300ms));
    rig.loseServer();
    rig.playFor(990ms, 0);
    EXPECT_LT(rig.sink.heardIndex(), end);
    rig.clock.advanceBy(10ms);
    EXPECT_EQ(rig.sink.heardIndex(), end);
    rig.clock.advanceBy(3s);
    EXPECT_EQ(rig.sink.heardIndex(), end);
}

TEST(FollowingSink, AStreamKilledWhileTheServerStaysComesBackBeforeTheLostFramesHavePassed)
{
    FollowingRig rig;
    ASSERT_TRUE(rig.sink.start(rig.supplier));
    rig.sink.setPaused(false);
    rig.playFor(1s, 0);
    rig.loseServer();
    rig.serverUp = true;
    // Back after 100 ms, with 200 ms of the lost frames still to pass: the
    // new output plays them, in time, before the supplier's next frames.
    rig.playFor(100ms, 0);
    ASSERT_EQ(rig.told.size(), 2u);
    EXPECT_TRUE(rig.sink.onServer());
    const std::int64_t back = rig.sink.heardIndex();
    EXPECT_EQ(back, framesIn(1100ms));
    // The new output takes its latency ahead, the 200 ms of lost frames first.
    EXPECT_EQ(rig.supplier.supplied(), framesIn(rig.clock.now() + 300ms));
    rig.playFor(1s, 0);
    EXPECT_EQ(rig.supplier.supplied(), framesIn(rig.clock.now() + 300ms));
    const std::vector<std::int16_t> taken = rig.playing->captured();
    ASSERT_FALSE(taken.empty());
    for (std::size_t i = 0; i < taken.size() / 2; i += 441)
        ASSERT_EQ(CountingSupplier::indexOf(taken, i), back + static_cast<std::int64_t>(i)) << "frame " << i;
}

// Lost during a pause, the server's output had taken frames that were never
// heard: once the server answers, Play goes on from the frame after the last
// heard: however long the output was ahead (beyond what is kept, silence
// first), whether or not the pause had been confirmed, and however long the
// server takes to answer.
TEST(FollowingSink, AfterALossInAPausePlayGoesOnFromTheFrameAfterTheLastHeard)
{
    struct Case {
        const char* name;
        Milliseconds latency;   // how far the server's output takes frames ahead
        Milliseconds lostAfter; // from the pause to the loss
        Milliseconds silence;   // what of it the kept frames do not cover
        Milliseconds connect;   // what a try of the server takes
    };
    const Case cases[] = {
        {"a loss long after the pause", 300ms, 2s, 0ms, 0ms},
        {"a loss before the pause was confirmed", 300ms, 10ms, 0ms, 0ms},
        {"an output 5 s ahead, 4 s of it kept", 5s, 2s, 1s, 0ms},
        {"a server that takes 50 ms to answer", 300ms, 2s, 0ms, 50ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowingRig rig(std::nullopt, c.latency);
        ASSERT_TRUE(rig.sink.start(rig.supplier));
        rig.sink.setPaused(false);
        rig.playFor(7s, 0);
        rig.sink.setPaused(true);
        rig.clock.advanceBy(c.lostAfter);
        rig.loseServer();
        rig.clock.advanceBy(3s);
        const std::int64_t paused = rig.sink.heardIndex();
        EXPECT_EQ(paused, framesIn(7s));

        // The server came back while paused: Play finds it at once, and
        // nothing plays while it is asked.
        rig.serverUp = true;
        rig.connectTime = c.connect;
        rig.sink.setPaused(false);
        EXPECT_EQ(rig.told.size(), 2u);
        ASSERT_TRUE(rig.sink.onServer());
        EXPECT_EQ(rig.sink.heardIndex(), paused);
        rig.clock.advanceBy(c.silence + 500ms);
        EXPECT_EQ(rig.sink.heardIndex(), paused + framesIn(c.silence + 500ms));
        const std::vector<std::int16_t> taken = rig.playing->captured();
        const auto silent = static_cast<std::size_t>(framesIn(c.silence));
        ASSERT_GT(taken.size() / 2, silent);
        for (std::size_t i = 0; i < silent; i += 441)
            ASSERT_EQ(CountingSupplier::indexOf(taken, i), -1) << "frame " << i;
        for (std::size_t i = silent; i < taken.size() / 2; i += 441)
            ASSERT_EQ(CountingSupplier::indexOf(taken, i), paused + static_cast<std::int64_t>(i)) << "frame " << i;
    }
}

TEST(FollowingSink, ADiscardWhileTheLostFramesPassDropsThemAndTheNextFramesFollow)
{
    FollowingRig rig;
    ASSERT_TRUE(rig.sink.start(rig.supplier));
    rig.sink.setPaused(false);
    rig.playFor(1s, 0);
    rig.loseServer();
    rig.playFor(100ms, 0);
    // A seek: what was supplied is dropped and counts as passed.
    rig.sink.discard();
    const std::int64_t supplied = rig.supplier.supplied();
    EXPECT_EQ(rig.sink.heardIndex(), supplied);
    rig.clock.advanceBy(100ms);
    EXPECT_EQ(rig.sink.heardIndex(), supplied + framesIn(100ms));
    EXPECT_EQ(rig.supplier.supplied(), supplied + framesIn(100ms));
}

TEST(FollowingSink, PausedWhenTheServerGoesItStaysWhereItWasAndGoesOnWhenResumed)
{
    FollowingRig rig;
    ASSERT_TRUE(rig.sink.start(rig.supplier));
    rig.sink.setPaused(false);
    rig.playFor(1s, 0);
    rig.sink.setPaused(true);
    rig.clock.advanceBy(100ms);
    const std::int64_t paused = rig.sink.heardIndex();
    EXPECT_EQ(paused, framesIn(1s));
    rig.loseServer();
    rig.clock.advanceBy(5s);
    EXPECT_EQ(rig.sink.heardIndex(), paused);
    EXPECT_EQ(rig.attempts, 1);
    rig.sink.setPaused(false);
    EXPECT_EQ(rig.attempts, 2);
    rig.clock.advanceBy(500ms);
    EXPECT_EQ(rig.sink.heardIndex(), paused + framesIn(500ms));
}

// The silent sink as a server's output: frames are taken a latency ahead and
// heard at the clock's pace, a pause settles late, a discard drops what was
// taken.
TEST(SilentSinkAsAServer, TakesFramesALatencyAheadAndSettlesAPauseLate)
{
    SimulatedClock clock;
    CountingSupplier supplier;
    SilentSink sink(clock, SilentSink::Options{SilentSink::Pacing::onDemand, 200ms, 50ms, {}});
    sink.capture(true);
    ASSERT_TRUE(sink.start(supplier));
    sink.setPaused(false);
    clock.advanceBy(1s);
    EXPECT_EQ(sink.heardIndex(), framesIn(1s));
    EXPECT_EQ(supplier.supplied(), framesIn(1200ms));

    sink.setPaused(true);
    clock.advanceBy(500ms);
    const std::int64_t said = sink.heardIndex();
    // Read again before the confirmation: still what it said last.
    SilentSink late(clock, SilentSink::Options{SilentSink::Pacing::onDemand, 0ms, 50ms, {}});
    CountingSupplier other;
    late.start(other);
    late.setPaused(false);
    clock.advanceBy(100ms);
    EXPECT_EQ(late.heardIndex(), framesIn(100ms));
    clock.advanceBy(100ms);
    late.setPaused(true);
    clock.advanceBy(30ms);
    EXPECT_EQ(late.heardIndex(), framesIn(100ms)) << "settled before the confirmation";
    clock.advanceBy(20ms);
    EXPECT_EQ(late.heardIndex(), framesIn(200ms));

    // Resumed, the frames taken before the pause are heard first, in order.
    EXPECT_EQ(said, framesIn(1s));
    sink.setPaused(false);
    clock.advanceBy(300ms);
    EXPECT_EQ(sink.heardIndex(), framesIn(1300ms));
    const std::vector<std::int16_t> taken = sink.captured();
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(2 * framesIn(1500ms)));
    for (std::size_t i = 0; i < taken.size(); i += 2) ASSERT_EQ(taken[i], static_cast<std::int16_t>((i / 2) & 0x7fff));

    sink.discard();
    EXPECT_EQ(sink.heardIndex(), supplier.supplied());
}

// The drive over it: the position keeps moving through a loss, a play ends
// at its end point, and Stop and Play work while the server is away.
TEST(FollowingSinkDrive, TheDriveGoesOnThroughALostServer)
{
    SimulatedClock clock;
    SilentSink* server = nullptr;
    bool serverUp = true;
    std::vector<std::string> told;
    test::AudibleDrive::Options options;
    options.sink = [&] {
        FollowingSink::Options following;
        following.server = [&](std::string&) -> std::unique_ptr<AudioSink> {
            SilentSink::Options output{SilentSink::Pacing::onDemand, 250ms, 30ms, {}};
            if (!serverUp) output.startError = "no sound server: Connection refused";
            auto made = std::make_unique<SilentSink>(clock, output);
            server = serverUp ? made.get() : nullptr;
            return made;
        };
        following.report = [&](const std::string& line) { told.push_back(line); };
        following.threaded = false;
        return std::make_unique<FollowingSink>(clock, std::move(following));
    };
    test::AudibleDrive audible(clock, {std::make_shared<test::PatternDiscImage>(twelveTracks())}, {0ms, 0ms}, options);
    CdAudioDevice& drive = audible.device;
    for (const char* command : {"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 2 to 3"})
        ASSERT_EQ(send(drive, command).result, 0u) << command;
    clock.advanceBy(10s);
    EXPECT_EQ(send(drive, "status cdaudio position").reply, "02:00:10:00");

    serverUp = false;
    server->lose("the sound server went away: Connection terminated");
    clock.advanceBy(5s);
    EXPECT_EQ(send(drive, "status cdaudio position").reply, "02:00:15:00");
    EXPECT_EQ(told, std::vector<std::string>{lostLine});

    // Stop and Play in between.
    ASSERT_EQ(send(drive, "stop cdaudio").result, 0u);
    clock.advanceBy(2s);
    EXPECT_EQ(send(drive, "status cdaudio mode").reply, "stopped");
    EXPECT_EQ(send(drive, "status cdaudio position").reply, "02:00:15:00");
    ASSERT_EQ(send(drive, "play cdaudio to 3").result, 0u);
    clock.advanceBy(1s);
    EXPECT_EQ(send(drive, "status cdaudio position").reply, "02:00:16:00");

    // Track 2 is 185 s long: the play ends there, in time.
    clock.advanceBy(168s);
    EXPECT_EQ(send(drive, "status cdaudio mode").reply, "playing");
    clock.advanceBy(1s);
    EXPECT_EQ(send(drive, "status cdaudio mode").reply, "stopped");
    EXPECT_EQ(send(drive, "status cdaudio position").reply, "03:00:00:00");
}

} // namespace
} // namespace spindl
