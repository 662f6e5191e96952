// The output that follows the sound server with its own thread: a loss is
// taken up and the server tried again without any call from the window, and
// the calls meanwhile are safe.
#include "drive/audio/FollowingSink.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace std::chrono_literals;

class EndlessSupplier final : public FrameSupplier {
public:
    Supplied supply(std::span<std::int16_t> out) override
    {
        supplied_ += static_cast<std::int64_t>(out.size() / 2);
        return {out.size() / 2, false};
    }
    std::int64_t supplied() const { return supplied_; }

private:
    std::atomic<std::int64_t> supplied_{0};
};

TEST(FollowingSinkThread, TakesUpALossAndTheServersReturnWithoutBeingCalled)
{
    SteadyClock clock;
    EndlessSupplier supplier;
    std::mutex mutex;
    std::condition_variable toldMore;
    std::vector<std::string> told;
    std::atomic<bool> serverUp{true};
    SilentSink* server = nullptr; // written only by start(), before the thread runs

    FollowingSink::Options options;
    options.server = [&](std::string&) -> std::unique_ptr<AudioSink> {
        SilentSink::Options output{SilentSink::Pacing::ownThread, 100ms, 10ms, {}};
        if (!serverUp) output.startError = "no sound server: Connection refused";
        auto made = std::make_unique<SilentSink>(clock, output);
        if (server == nullptr) server = made.get();
        return made;
    };
    options.silent.pacing = SilentSink::Pacing::ownThread;
    options.report = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        told.push_back(line);
        toldMore.notify_all();
    };
    options.threaded = true;
    FollowingSink sink(clock, std::move(options));
    ASSERT_TRUE(sink.start(supplier));
    ASSERT_NE(server, nullptr);
    sink.setPaused(false);
    const auto toldWithin = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        return toldMore.wait_for(lock, 10s, [&] { return told.size() >= count; });
    };

    serverUp = false;
    server->lose("the sound server went away");
    ASSERT_TRUE(toldWithin(1));
    EXPECT_FALSE(sink.onServer());
    // Calls from the window while the thread tries the server.
    std::int64_t last = 0;
    for (int i = 0; i < 200; ++i) {
        const std::int64_t heard = sink.heardIndex();
        EXPECT_GE(heard, last);
        last = heard;
        if (i % 50 == 0) sink.discard();
    }
    serverUp = true;
    ASSERT_TRUE(toldWithin(2));
    EXPECT_EQ(told[1], "sound is back");
    EXPECT_TRUE(sink.onServer());
    EXPECT_GE(sink.heardIndex(), last);
}

} // namespace
} // namespace spindl
