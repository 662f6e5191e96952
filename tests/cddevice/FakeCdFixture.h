#pragma once

#include "drive/disc/CdromDiscovery.h"
#include "drive/disc/CdromSystem.h"
#include "tests/fakecd/FakeCdNode.h"
#include "tests/support/AudibleDrive.h"
#include "tests/support/DiscPattern.h"
#include "tests/support/PatternCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace spindl::fakecd {

// A path no real file has: the fake node stands there.
inline const std::string fakeDrivePath = "/dev/spindl-fake-sr0";

// The fake drive at its node, on a simulated clock, with the real Linux
// drive code over it (openCdromDrive through linuxCdromSystem()), and the
// cdaudio device over that as the player plays it, keeping what it hears.
class FakeCdRig {
public:
    explicit FakeCdRig(Drive::Options options = {}, Node::Options node = {})
        : drive(std::move(options), &clock),
          node_(std::make_unique<Node>(fakeDrivePath, drive, node))
    {
    }
    virtual ~FakeCdRig() = default;

    // The source, opened on first use.
    LinuxCdrom& source()
    {
        if (!source_) {
            std::string error;
            source_ = openCdromDrive(linuxCdromSystem(), fakeDrivePath, clock, error);
            EXPECT_TRUE(source_) << error;
        }
        return *source_;
    }

    Node& node() { return *node_; }

    // Puts `disc` in, lets it spin up and has the source take it up.
    LinuxCdrom& loaded(Disc disc)
    {
        drive.insert(std::move(disc));
        clock.advanceBy(Milliseconds(2000));
        EXPECT_EQ(source().tray(), TrayState::loaded);
        return source();
    }

    // The calls on the node since the last clearCalls(), as one text a line.
    std::string calls() const
    {
        std::string text;
        for (const std::string& call : node_->calls()) text += call + "\n";
        return text;
    }

    // The device over the source, opened in tmsf, on first use.
    test::AudibleDrive& player()
    {
        if (!player_) {
            player_ = std::make_unique<test::AudibleDrive>(source(), clock);
            player_->capture = true;
            command("open cdaudio");
            command("set cdaudio time format tmsf");
        }
        return *player_;
    }
    void command(const char* text) { EXPECT_EQ(player().device.mciSendString(text, nullptr, 0, 0), 0u) << text; }
    std::string reply(const char* query)
    {
        char text[64] = {};
        EXPECT_EQ(player().device.mciSendString(query, text, sizeof text, 0), 0u) << query;
        return text;
    }
    // Lets `duration` pass, asking for the mode every 100 ms as the window does.
    void play(Milliseconds duration)
    {
        for (const Milliseconds end = clock.now() + duration; clock.now() < end;) {
            clock.advanceBy(Milliseconds(100));
            reply("status cdaudio mode");
        }
    }
    // What was heard, as stretches of the disc, and what the drive told.
    std::vector<test::Stretch> heard() { return test::stretchesOf(player().sink->captured()); }
    const std::vector<std::string>& told() { return player().reported; }

    SimulatedClock clock;
    Drive drive;

private:
    // Destroyed in reverse: the player, then the source, then the node.
    std::unique_ptr<Node> node_;
    std::unique_ptr<LinuxCdrom> source_;
    std::unique_ptr<test::AudibleDrive> player_;
};

class FakeCdFixture : public ::testing::Test, public FakeCdRig {};

// `count` sectors' bytes, as read() fills them.
inline std::vector<std::byte> sectorBytes(int count)
{
    return std::vector<std::byte>(static_cast<std::size_t>(count) * cd::bytesPerSector);
}

// For each sector of `bytes`: the disc sector whose pattern it holds, -1 for
// silence, -2 for anything else.
inline std::vector<std::int64_t> sectorsHeard(const std::vector<std::byte>& bytes)
{
    std::vector<std::int64_t> heard;
    for (std::size_t at = 0; at + cd::bytesPerSector <= bytes.size(); at += cd::bytesPerSector) {
        auto sample = [&](std::size_t i) {
            auto word = [&](std::size_t b) {
                return static_cast<std::int16_t>(
                    static_cast<std::uint16_t>(bytes[b]) |
                    static_cast<std::uint16_t>(static_cast<std::uint16_t>(bytes[b + 1]) << 8));
            };
            return test::patternSample(word(at + i * 4), word(at + i * 4 + 2));
        };
        const bool silent = std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(at + cd::bytesPerSector),
                                        [](std::byte b) { return b == std::byte{0}; });
        std::int64_t sector = silent ? -1 : sample(0) / cd::samplesPerSector;
        for (std::size_t i = 0; !silent && i < cd::samplesPerSector; ++i)
            if (sample(i) != sector * cd::samplesPerSector + static_cast<std::int64_t>(i)) sector = -2;
        heard.push_back(sector);
    }
    return heard;
}

// first, first + 1, ... first + count - 1.
inline std::vector<std::int64_t> run(std::int64_t first, int count)
{
    std::vector<std::int64_t> sectors;
    for (int i = 0; i < count; ++i) sectors.push_back(first + i);
    return sectors;
}

} // namespace spindl::fakecd
