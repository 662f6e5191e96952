// This binary links the player's core as the player does, and not the sound
// server's client library: that comes only with the module.

#include "drive/audio/PulseSinkModule.h"
#include "support/PrivateEnvironment.h"

#include <gtest/gtest.h>

#include <link.h>

#include <filesystem>
#include <string>

namespace spindl {
namespace {

// Whether a library of that file name is loaded into this process.
bool loaded(const std::string& library)
{
    auto matches = [](dl_phdr_info* info, std::size_t, void* name) {
        return std::filesystem::path(info->dlpi_name).filename() == *static_cast<const std::string*>(name) ? 1 : 0;
    };
    std::string name = library;
    return dl_iterate_phdr(matches, &name) != 0;
}

class NoFrames : public FrameSupplier {
public:
    Supplied supply(std::span<std::int16_t>) override { return {}; }
};

TEST(PulseModule, LoadsTheSoundClientOnlyWithTheSink)
{
    ASSERT_FALSE(loaded("libpulse.so.0"));
    ASSERT_FALSE(loaded(pulseSinkLibrary));

    std::string error;
    std::unique_ptr<AudioSink> sink = loadPulseSink(error);
    ASSERT_TRUE(sink) << error;
    EXPECT_TRUE(loaded(pulseSinkLibrary));
    EXPECT_TRUE(loaded("libpulse.so.0"));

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
