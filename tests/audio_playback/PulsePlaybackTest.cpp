// Plays the test discs' sample pattern through a real (private) PulseAudio
// server and records its null sink's monitor: every sample must come out
// exactly, in order, through a pause, a seek while playing, a seek while
// paused and a play that goes on past its end, and the heard index must
// follow what was heard. Run through
// tests/support/with-private-pulse.sh, which starts that server.
//
// The waits are on the capture's content; their bound only stops a hang.
// The figures printed (the sound thread's wakeups, the heard index against
// the capture) are measurements, not checked.

#include "audio_playback/PatternSupplier.h"
#include "drive/audio/PulseSink.h"
#include "support/DiscPattern.h"
#include "support/MonitorRecorder.h"
#include "support/PatternCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace spindl {
namespace {

constexpr std::int64_t rate = 44100;
constexpr std::int64_t tenthSecond = rate / 10;
constexpr auto hangBound = std::chrono::seconds(30);

// What the sink's thread has cost so far: its context switches (each a
// wakeup) and its time on a processor.
struct ThreadCost {
    std::int64_t switches = 0;
    std::int64_t cpuNanoseconds = 0;
};

std::optional<ThreadCost> soundThreadCost()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "spindl-sound") continue;
        ThreadCost cost;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                cost.switches += std::stoll(line.substr(line.find(':') + 1));
        }
        std::ifstream schedstat(task.path() / "schedstat");
        schedstat >> cost.cpuNanoseconds;
        return cost;
    }
    return std::nullopt;
}

class PulsePlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through tests/support/with-private-pulse.sh";
        ASSERT_TRUE(recorder.start("spindl_test.monitor")) << recorder.error();
    }

    // Waits on the capture until `done`; at every chunk checks that the
    // heard index only grows and stays within the supplied frames, and
    // while playing measures it against the capture.
    bool until(const std::function<bool()>& done, const char* what)
    {
        const auto deadline = std::chrono::steady_clock::now() + hangBound;
        for (;;) {
            const std::int64_t heard = sink.heardIndex();
            EXPECT_GE(heard, lastHeard) << what;
            EXPECT_LE(heard, supplier.supplied()) << what;
            lastHeard = heard;
            if (measuring) measure(heard);
            if (done()) return true;
            if (!recorder.waitForMore(chunksSeen, deadline)) {
                ADD_FAILURE() << "the capture never showed " << what;
                return false;
            }
        }
    }

    bool reached(std::int64_t sample) const { return recorder.state().last >= sample; }

    bool silentAfterSound() const
    {
        const test::MonitorRecorder::State state = recorder.state();
        return state.last != 0 && state.silenceAfter >= tenthSecond;
    }

    void measure(std::int64_t heard)
    {
        const test::MonitorRecorder::State state = recorder.state();
        const std::optional<std::int64_t> captured = supplier.supplyIndexOf(state.last);
        if (!captured || state.silenceAfter > 0) return;
        const std::int64_t ahead = heard - (*captured + 1);
        aheadMin = std::min(aheadMin, ahead);
        aheadMax = std::max(aheadMax, ahead);
        aheadSum += ahead;
        latencySum += state.latency;
        ++measured;
    }

    test::PatternSupplier supplier;
    PulseSink sink;
    test::MonitorRecorder recorder;
    std::uint64_t chunksSeen = 0;
    std::int64_t lastHeard = 0;
    bool measuring = false;
    std::int64_t aheadMin = std::numeric_limits<std::int64_t>::max();
    std::int64_t aheadMax = std::numeric_limits<std::int64_t>::min();
    std::int64_t aheadSum = 0;
    std::int64_t latencySum = 0;
    std::int64_t measured = 0;
};

TEST_F(PulsePlayback, PlaysEverySampleInOrderThroughPauseAndSeeks)
{
    constexpr std::int64_t first = 100 * 588; // where each play starts on the disc
    constexpr std::int64_t second = 2000 * 588;
    constexpr std::int64_t third = 5000 * 588;
    constexpr std::int64_t shortPlay = 1000; // less than the prebuffer: must play out all the same

    supplier.play(first);
    ASSERT_TRUE(sink.start(supplier)) << sink.lastError();
    EXPECT_EQ(sink.heardIndex(), 0);
    sink.setPaused(false);

    // A second of steady playback, measured.
    ASSERT_TRUE(until([&] { return reached(first + rate / 4); }, "the first play"));
    const std::optional<ThreadCost> costBefore = soundThreadCost();
    const auto measureStart = std::chrono::steady_clock::now();
    measuring = true;
    ASSERT_TRUE(until([&] { return reached(first + rate / 4 + rate); }, "a second of play"));
    measuring = false;
    const std::optional<ThreadCost> costAfter = soundThreadCost();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - measureStart).count();
    ASSERT_TRUE(costBefore && costAfter) << "no thread named spindl-sound";
    std::printf("sound thread while playing: %.0f wakeups and %.2f ms on a processor a second\n",
                static_cast<double>(costAfter->switches - costBefore->switches) / seconds,
                static_cast<double>(costAfter->cpuNanoseconds - costBefore->cpuNanoseconds) / 1e6 / seconds);
    ASSERT_GT(measured, 0);
    std::printf("heard index minus the captured frames while playing: %lld to %lld, mean %.0f frames; "
                "the capture's own latency: mean %.0f frames\n",
                static_cast<long long>(aheadMin), static_cast<long long>(aheadMax),
                static_cast<double>(aheadSum) / static_cast<double>(measured),
                static_cast<double>(latencySum) / static_cast<double>(measured));

    // Pause: silence follows, and the heard index settles at the first frame
    // not heard once the server has confirmed the pause.
    sink.setPaused(true);
    ASSERT_TRUE(until([&] { return silentAfterSound(); }, "silence after the pause"));
    const std::int64_t heardAtPause = sink.heardIndex();
    const test::MonitorRecorder::State paused = recorder.state();
    const std::optional<std::int64_t> lastHeardFrame = supplier.supplyIndexOf(paused.last);
    ASSERT_TRUE(lastHeardFrame);
    std::printf("paused: heard index %lld, the capture's next frame %lld (%+lld frames)\n",
                static_cast<long long>(heardAtPause), static_cast<long long>(*lastHeardFrame + 1),
                static_cast<long long>(heardAtPause - (*lastHeardFrame + 1)));
    // Never ahead of what was heard (but for rounding the device's latency),
    // and behind by less than a CD frame (588 frames).
    EXPECT_LE(heardAtPause, *lastHeardFrame + 1 + rate / 1000);
    EXPECT_GE(heardAtPause, *lastHeardFrame + 1 - rate / 75);
    ASSERT_TRUE(until([&] { return recorder.state().frames >= paused.frames + tenthSecond; }, "more silence"));
    EXPECT_EQ(sink.heardIndex(), heardAtPause);
    EXPECT_EQ(recorder.state().last, paused.last) << "sound while paused";

    sink.setPaused(false);
    ASSERT_TRUE(until([&] { return reached(paused.last + rate / 2); }, "the play after the pause"));

    // Seek while playing, while the supplier has nothing yet: what is
    // queued is dropped at once and counts as passed. (The supplier is
    // closed around each discard() so that no frame of either place is
    // supplied in between.)
    supplier.close();
    const std::int64_t heardAtSeek = sink.heardIndex();
    sink.discard();
    EXPECT_EQ(sink.heardIndex(), supplier.supplied());
    supplier.play(second);
    ASSERT_TRUE(until([&] { return reached(second + rate / 2); }, "the play after the first seek"));

    // Seek while paused to a play shorter than the prebuffer, which ends.
    // While paused the sink pulls nothing, so the new place can be set
    // before discard(); the frames it then pulls wait, corked, for the resume.
    sink.setPaused(true);
    ASSERT_TRUE(until([&] { return silentAfterSound(); }, "silence after the second pause"));
    const std::int64_t lastBeforePausedSeek = recorder.state().last;
    supplier.play(third, third + shortPlay);
    sink.discard();
    sink.setPaused(false);
    ASSERT_TRUE(until(
        [&] {
            return reached(third + shortPlay - 1) && silentAfterSound() && sink.heardIndex() == supplier.supplied();
        },
        "the end of the short play"));

    // The ended play goes on, unpaused as it is: the sink asks for frames again.
    supplier.extend(third + 2 * shortPlay);
    sink.setPaused(false);
    ASSERT_TRUE(until(
        [&] {
            return reached(third + 2 * shortPlay - 1) && silentAfterSound() && sink.heardIndex() == supplier.supplied();
        },
        "the end of the play that went on"));
    recorder.stop();

    // Silence left out, the capture is the three plays, each without a gap.
    const std::vector<test::Stretch> heard = test::stretchesOf(recorder.sound());
    ASSERT_EQ(heard.size(), 3u) << ::testing::PrintToString(heard);
    EXPECT_EQ(heard[0].first, first);
    const std::optional<std::int64_t> lastOfFirstPlay = supplier.supplyIndexOf(heard[0].first + heard[0].count - 1);
    ASSERT_TRUE(lastOfFirstPlay);
    std::printf("seek while playing: %lld frames heard after the heard index at discard()\n",
                static_cast<long long>(*lastOfFirstPlay + 1 - heardAtSeek));
    EXPECT_EQ(heard[1], (test::Stretch{second, lastBeforePausedSeek + 1 - second}))
        << "a frame queued before the seek while paused was heard after it";
    EXPECT_EQ(heard[2], (test::Stretch{third, 2 * shortPlay}));
}

} // namespace
} // namespace spindl
