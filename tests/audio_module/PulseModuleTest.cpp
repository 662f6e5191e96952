// This binary links the player's core as the player does, and not the sound
// server's client library: that comes only with the module.

#include "drive/audio/PulseSinkModule.h"
#include "support/LoadedLibraries.h"
#include "support/PrivateEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace spindl {
namespace {

using test::libraryLoaded;

class NoFrames : public FrameSupplier {
public:
    Supplied supply(std::span<std::int16_t>) override { return {}; }
};

TEST(PulseModule, LoadsTheSoundClientOnlyWithTheSink)
{
    ASSERT_FALSE(libraryLoaded("libpulse.so.0"));
    ASSERT_FALSE(libraryLoaded(pulseSinkModule.library));

    std::string error;
    std::unique_ptr<AudioSink> sink = loadPulseSink(error);
    ASSERT_TRUE(sink) << error;
    EXPECT_TRUE(libraryLoaded(pulseSinkModule.library));
    EXPECT_TRUE(libraryLoaded("libpulse.so.0"));

    // The module's sink is the real one: it tries to reach a server.
    test::ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    test::ScopedEnvironment environment;
    test::isolateSoundClient(environment, scratch.path(), "unix:" + (scratch.path() / "none").string());
    NoFrames supplier;
    EXPECT_FALSE(sink->start(supplier));
    EXPECT_EQ(sink->lastError().rfind("no sound server: ", 0), 0u) << sink->lastError();

    // A second sink comes from the module already loaded.
    EXPECT_TRUE(loadPulseSink(error)) << error;
}

} // namespace
} // namespace spindl
