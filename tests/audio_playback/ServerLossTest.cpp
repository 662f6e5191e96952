// The output that follows the sound server, against a real private server
// that goes away and comes back: killed by its PID and started again on the
// same socket, its stream killed (kill-sink-input), its sink suspended, and not there at all
// when the play starts. Run through tests/support/with-private-pulse.sh.
//
// The waits are on the capture, on the lines the sink tells, or a poll of
// the heard index; their bound only stops a hang.

#include "audio_playback/PatternSupplier.h"
#include "drive/audio/FollowingSink.h"
#include "drive/audio/PulseSink.h"
#include "platform/Clock.h"
#include "support/MonitorRecorder.h"
#include "support/PatternCapture.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spindl {
namespace {

constexpr std::int64_t rate = 44100;
constexpr std::int64_t first = 100 * 588; // where a play starts on the disc
constexpr auto hangBound = std::chrono::seconds(30);

pid_t serverPid()
{
    std::ifstream file(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/pulse/pid");
    pid_t pid = 0;
    file >> pid;
    return pid;
}

// Running, not ended (nor a zombie nobody has reaped).
bool serverRunning()
{
    std::ifstream stat("/proc/" + std::to_string(serverPid()) + "/stat");
    std::string pid, name, state;
    return static_cast<bool>(stat >> pid >> name >> state) && state != "Z";
}

// Kills the server by its PID and returns once it has ended.
bool killServer()
{
    const pid_t pid = serverPid();
    if (pid <= 0) return false;
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) return false;
    pollfd ended{handle, POLLIN, 0};
    const bool killed = kill(pid, SIGKILL) == 0 && poll(&ended, 1, 30'000) == 1;
    close(handle);
    return killed;
}

// Starts a server on the same socket; returns once it is up.
bool startServer()
{
    return std::system(std::getenv("SPINDL_TEST_PULSE_START")) == 0;
}

// What a command printed; empty when it failed.
std::string output(const std::string& command)
{
    std::string printed;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return printed;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) printed += buffer;
    return pclose(pipe) == 0 ? printed : std::string();
}

bool startsWith(const std::string& text, const std::string& head)
{
    return text.rfind(head, 0) == 0;
}

class ServerLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("SPINDL_TEST_PULSE_START"), nullptr) << "run through tests/support/with-private-pulse.sh";
        if (!serverRunning()) {
            ASSERT_TRUE(startServer());
        }
    }

    void TearDown() override
    {
        sink.reset();
        recorder.reset();
        if (!serverRunning()) startServer();
    }

    void makeSink()
    {
        FollowingSink::Options options;
        options.server = [](std::string&) { return std::make_unique<PulseSink>(); };
        options.silent.pacing = SilentSink::Pacing::ownThread;
        options.report = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            told.push_back(line);
            toldMore.notify_all();
        };
        options.threaded = true;
        sink = std::make_unique<FollowingSink>(clock, std::move(options));
    }

    void play(std::int64_t from, std::int64_t to)
    {
        supplier.play(from, to);
        if (!started) {
            ASSERT_TRUE(sink->start(supplier));
            started = true;
        }
        sink->setPaused(false);
    }

    // Waits until `count` lines were told, or for `bound`; the lines told.
    std::vector<std::string> toldWithin(std::size_t count, std::chrono::milliseconds bound = hangBound)
    {
        std::unique_lock lock(mutex);
        toldMore.wait_for(lock, bound, [&] { return told.size() >= count; });
        return told;
    }

    bool listen()
    {
        recorder = std::make_unique<test::MonitorRecorder>();
        return recorder->start("spindl_test.monitor");
    }

    // Waits on the capture until it has heard disc sample `sample`.
    bool heard(std::int64_t sample)
    {
        const auto deadline = std::chrono::steady_clock::now() + hangBound;
        while (recorder->state().last < sample) {
            if (!recorder->waitForMore(chunksSeen, deadline)) return false;
        }
        return true;
    }

    // Polls the heard index until `done`; false after the bound.
    bool heardIndexUntil(const std::function<bool(std::int64_t)>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + hangBound;
        for (;;) {
            const std::int64_t index = sink->heardIndex();
            EXPECT_GE(index, lastIndex);
            EXPECT_LE(index, supplier.supplied());
            lastIndex = index;
            if (done(index)) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
    }

    // The play has been heard to its end and the sink stands there.
    void expectPlayedToItsEnd(std::int64_t end)
    {
        ASSERT_TRUE(heard(end - 1)) << "the end of the play was never heard";
        EXPECT_TRUE(
            heardIndexUntil([&](std::int64_t index) { return supplier.ended() && index == supplier.supplied(); }));
    }

    SteadyClock clock;
    test::PatternSupplier supplier;
    std::unique_ptr<test::MonitorRecorder> recorder;
    std::uint64_t chunksSeen = 0;
    std::int64_t lastIndex = 0;
    std::mutex mutex;
    std::condition_variable toldMore;
    std::vector<std::string> told;
    std::unique_ptr<FollowingSink> sink;
    bool started = false;
};

TEST_F(ServerLoss, AKilledServerIsFollowedInTimeAndHeardAgainOnceANewOneStarts)
{
    ASSERT_TRUE(listen()) << recorder->error();
    makeSink();
    play(first, first + 8 * rate);
    ASSERT_TRUE(heard(first + rate / 2));
    ASSERT_TRUE(sink->onServer());
    recorder.reset();

    const std::int64_t atKill = sink->heardIndex();
    ASSERT_TRUE(killServer());
    const std::vector<std::string> lost = toldWithin(1);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(startsWith(lost[0], "sound lost (the sound server went away")) << lost[0];
    EXPECT_FALSE(sink->onServer());
    // The position keeps moving.
    ASSERT_TRUE(heardIndexUntil([&](std::int64_t index) { return index >= atKill + rate / 2; }));

    // Stop: the position stands, and nothing is tried or told while stopped.
    sink->setPaused(true);
    const std::int64_t atStop = sink->heardIndex();
    EXPECT_EQ(toldWithin(2, std::chrono::milliseconds(300)).size(), 1u);
    EXPECT_EQ(sink->heardIndex(), atStop);
    // Play from elsewhere, as the drive does: nothing of the old place is
    // supplied after the discard.
    constexpr std::int64_t second = 3000 * 588;
    supplier.close();
    sink->discard();
    const std::int64_t secondStart = sink->heardIndex();
    EXPECT_EQ(secondStart, supplier.supplied());
    play(second, second + 6 * rate);
    ASSERT_TRUE(heardIndexUntil([&](std::int64_t index) { return index >= secondStart + rate / 4; }));

    // A new server on the same socket: the sound comes back by itself.
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(listen()) << recorder->error();
    const std::vector<std::string> back = toldWithin(2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1], "sound is back");
    EXPECT_TRUE(sink->onServer());
    expectPlayedToItsEnd(second + 6 * rate);
}

TEST_F(ServerLoss, AServerRestartedDuringAPauseIsHeardOnFromWhereThePauseStood)
{
    ASSERT_TRUE(listen()) << recorder->error();
    makeSink();
    play(first, first + 10 * rate);
    ASSERT_TRUE(heard(first + rate));
    sink->setPaused(true);
    const auto deadline = std::chrono::steady_clock::now() + hangBound;
    while (recorder->state().silenceAfter < rate / 10) ASSERT_TRUE(recorder->waitForMore(chunksSeen, deadline));
    const std::int64_t lastBefore = recorder->state().last;
    recorder.reset();

    ASSERT_TRUE(killServer());
    ASSERT_EQ(toldWithin(1).size(), 1u);
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(listen()) << recorder->error();
    sink->setPaused(false);
    ASSERT_TRUE(heard(lastBefore + rate / 2));
    EXPECT_EQ(toldWithin(2).back(), "sound is back");
    // What the old server held and never played is heard first: the play
    // goes on from the frame after the last heard, within 20 ms (the heard
    // index at a pause may lag the sound by a few milliseconds).
    const std::vector<test::Stretch> after = test::stretchesOf(recorder->capture());
    ASSERT_FALSE(after.empty());
    std::printf("after the restart the play went on %+lld frames from the frame after the last heard\n",
                static_cast<long long>(after.front().first - (lastBefore + 1)));
    EXPECT_LE(std::abs(after.front().first - (lastBefore + 1)), rate / 50) << ::testing::PrintToString(after);
}

TEST_F(ServerLoss, AKilledStreamIsFollowedAndTheSoundComesBackAtOnce)
{
    ASSERT_TRUE(listen()) << recorder->error();
    makeSink();
    play(first, first + 4 * rate);
    ASSERT_TRUE(heard(first + rate / 2));

    const std::string inputs = output("pactl list short sink-inputs");
    ASSERT_FALSE(inputs.empty());
    const std::string index = inputs.substr(0, inputs.find_first_of(" \t"));
    // (pactl of PulseAudio 16 has no kill-sink-input; pacmd does the same.)
    ASSERT_FALSE(output("pacmd kill-sink-input " + index + " && echo killed").empty());
    const std::vector<std::string> lines = toldWithin(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(startsWith(lines[0], "sound lost (the sound server ended the stream")) << lines[0];
    EXPECT_EQ(lines[1], "sound is back");
    expectPlayedToItsEnd(first + 4 * rate);
}

TEST_F(ServerLoss, ASuspendedSinkIsNoLossAndTheHeardPositionWaits)
{
    ASSERT_TRUE(listen()) << recorder->error();
    makeSink();
    play(first, first + 60 * rate);
    ASSERT_TRUE(heard(first + rate / 2));

    ASSERT_FALSE(output("pactl suspend-sink spindl_test 1 && echo suspended").empty());
    EXPECT_TRUE(toldWithin(1, std::chrono::milliseconds(500)).empty());
    const std::int64_t suspended = sink->heardIndex();
    EXPECT_TRUE(toldWithin(1, std::chrono::milliseconds(300)).empty());
    EXPECT_EQ(sink->heardIndex(), suspended) << "the heard position moved while the sink was suspended";
    EXPECT_TRUE(sink->onServer());

    const std::int64_t lastBefore = recorder->state().last;
    ASSERT_FALSE(output("pactl suspend-sink spindl_test 0 && echo resumed").empty());
    ASSERT_TRUE(heard(lastBefore + rate / 2));
    EXPECT_GT(sink->heardIndex(), suspended);
    EXPECT_TRUE(toldWithin(1, std::chrono::milliseconds(0)).empty());
}

TEST_F(ServerLoss, APlayStartedWithoutAServerIsHeardOnceOneAppears)
{
    ASSERT_TRUE(killServer());
    makeSink();
    play(first, first + 5 * rate);
    const std::vector<std::string> none = toldWithin(1);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(startsWith(none[0], "no sound (no sound server: ")) << none[0];
    ASSERT_TRUE(heardIndexUntil([&](std::int64_t index) { return index >= rate / 4; }));

    ASSERT_TRUE(startServer());
    ASSERT_TRUE(listen()) << recorder->error();
    const std::vector<std::string> back = toldWithin(2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1], "sound is back");
    expectPlayedToItsEnd(first + 5 * rate);
}

} // namespace
} // namespace spindl
