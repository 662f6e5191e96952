/*
 * Checks that PulseSink::start fails cleanly when no sound server can be used: one that refuses at
 * once, and one that takes the connection but stays silent. Each test first points the sound
 * client at a server address through the environment, then lets startFails try a new sink and hand
 * back its error. The order matters, as the sink must find the address already set when it starts.
 */
#include "drive/audio/PulseSink.h"
#include "support/PrivateEnvironment.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace spindl {
namespace {

class NoFrames : public FrameSupplier {
public:
    Supplied supply(std::span<std::int16_t>) override { return {}; }
};

class PulseSinkStart : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

    void useServer(const std::string& server) { test::isolateSoundClient(environment, scratch.path(), server); }

    // start() fails, says why in one line, and leaves a sink that every
    // method may still be called on.
    std::string startFails()
    {
        PulseSink sink;
        NoFrames supplier;
        EXPECT_FALSE(sink.start(supplier));
        sink.setPaused(false);
        sink.discard();
        EXPECT_EQ(sink.heardIndex(), 0);
        const std::string error = sink.lastError();
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        return error;
    }

    // Declared before the environment and so destroyed after it: the folder is still there while
    // settings made with its path are in force.
    test::ScratchDirectory scratch;
    test::ScopedEnvironment environment;
};

TEST_F(PulseSinkStart, FailsAtOnceWhenNoServerListens)
{
    // One address of each kind: a socket path at which nothing was created, and a TCP port on this
    // machine where no server is expected.
    const std::string servers[] = {
        "unix:" + (scratch.path() / "no-such-socket").string(),
        "tcp:127.0.0.1:1",
    };
    for (const std::string& server : servers) {
        useServer(server);
        const std::string error = startFails();
        EXPECT_EQ(error.rfind("no sound server: ", 0), 0u) << server << ": " << error;
        // Refused, not waited out.
        EXPECT_EQ(error.find("no answer"), std::string::npos) << server << ": " << error;
    }
}

TEST_F(PulseSinkStart, GivesUpOnAServerThatNeverAnswers)
{
    const std::string path = (scratch.path() / "silent").string();
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be strictly shorter than the fixed array, because the copy below takes size()
    // + 1 bytes to include the closing zero.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Nothing ever calls accept(). The kernel still completes connections into the queue, so the
    // client gets through and then waits for a reply that never comes.
    ASSERT_EQ(listen(listener, 4), 0);

    useServer("unix:" + path);
    // The whole text is compared, so changing the sink's time limit means changing it here too.
    // The test really waits that long.
    EXPECT_EQ(startFails(), "no sound server: no answer within 2 s");
    close(listener);
}

} // namespace
} // namespace spindl
