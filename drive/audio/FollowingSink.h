#pragma once

#include "drive/audio/AudioSink.h"
#include "drive/audio/SilentSink.h"
#include "platform/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace spindl {

// A sound output that follows the sound server: it plays through the
// server's output while there is one, and in time through a silent output
// while there is none, so the heard index never freezes.
//
// When the server's output cannot start, or is lost (the server went away,
// the stream was killed), the silent output goes on from the heard index as
// of the moment of the loss. The frames the server's output had taken and
// not played come first on the silent output, and what of them has not
// passed when the server answers again is played by the server's next
// output: a loss while playing passes that stretch in time, a loss during a
// pause is heard on from where the pause stood. While unpaused it then
// tries the server again, 100 ms after the loss and then at a doubling
// interval of up to 1 s; paused, it does not try. A resume on the silent
// output tries at once and holds the silent output until the try has
// answered, so a server that came back meanwhile is heard at once from the
// frame after the last heard; a failed try lets the silent output take up
// the time since the resume. Once the server answers, its output goes on
// from where the silent one got to. Each change is told in one line: once
// when sound is lost or cannot start, once when it is back.
//
// Threaded, a thread of its own falls back and tries again, so neither waits
// for a call; inline (simulated time), both happen within the calls, the
// back-off counted on the clock.
class FollowingSink final : public AudioSink {
public:
    // Makes an output that is not started yet, or null with `error` set.
    using Factory = std::function<std::unique_ptr<AudioSink>(std::string& error)>;
    // Told one line; on any thread.
    using Reporter = std::function<void(const std::string& line)>;

    struct Options {
        // The sound server's output. Empty: silent for good, nothing told.
        Factory server;
        // The output in time while there is no server.
        SilentSink::Options silent;
        Reporter report;
        bool threaded = true;
    };

    FollowingSink(Clock& clock, Options options);
    ~FollowingSink() override;
    FollowingSink(const FollowingSink&) = delete;
    FollowingSink& operator=(const FollowingSink&) = delete;

    // Starts the server's output, or else the silent one: never fails.
    bool start(FrameSupplier& supplier) override;
    void setPaused(bool paused) override;
    void discard() override;
    std::int64_t heardIndex() override;
    // Kept, and given to each output that takes over.
    void setTitle(const std::string& title) override;

    // Whether the server's output is the one playing now.
    bool onServer();

private:
    class Feed;
    struct Output {
        std::unique_ptr<Feed> feed;
        std::unique_ptr<AudioSink> sink;
        SilentSink* silent = nullptr; // the sink, when it is the silent one
        std::int64_t base = 0;        // this sink's supply index 0 is ours `base`
        Output();
        Output(Output&&) noexcept;
        Output& operator=(Output&&) noexcept;
        ~Output();
    };

    // The server's output, started, pulling nothing yet; empty when it did
    // not start (`why` says why).
    Output startServer(std::string& why);
    Output startSilent();
    // With mutex_ held: `next` takes over from the output playing now.
    void takeOver(Output next, Milliseconds since);
    // Falls back or tries the server again when due. Without mutex_.
    void step();
    void tryServer();
    void fallBack(Milliseconds lostAt);
    void run();
    void tell(const std::string& line);

    Clock& clock_;
    Options options_;
    FrameSupplier* upstream_ = nullptr;

    // Held while the outputs are called; never while waiting for signal_.
    std::mutex mutex_;
    Output output_;
    bool onServer_ = false;
    bool paused_ = true;
    bool heldForServer_ = false; // the silent output waits, paused, for a resume's try of the server
    Milliseconds resumedAt_{0};  // when that resume came
    std::int64_t lastHeard_ = 0;
    std::string title_;

    // What the loss handler and the calls tell the thread. The handler runs
    // on an output's own thread and takes only this lock.
    std::mutex signalMutex_;
    std::condition_variable signal_;
    std::uint64_t serverOutput_ = 0; // which server output a loss is taken from
    bool lossPending_ = false;
    Milliseconds lostAt_{0};
    bool wantServer_ = false; // unpaused on the silent output
    Milliseconds nextTry_{0};
    Milliseconds backOff_{0};
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace spindl
