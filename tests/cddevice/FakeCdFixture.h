#pragma once

#include "drive/disc/CdromDiscovery.h"
#include "drive/disc/CdromSystem.h"
#include "tests/fakecd/FakeCdNode.h"
#include "tests/support/DiscPattern.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace spindl::fakecd {

// A path no real file has: the fake node stands there.
inline const std::string fakeDrivePath = "/dev/spindl-fake-sr0";

// The fake drive at its node, on a simulated clock, with the real Linux
// drive code over it (openCdromDrive through linuxCdromSystem()).
class FakeCdFixture : public ::testing::Test {
public:
    explicit FakeCdFixture(Drive::Options options = {}, Node::Options node = {})
        : drive(std::move(options), &clock), node_(std::make_unique<Node>(fakeDrivePath, drive, node))
    {
    }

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

    // The calls on the node since the last clearCalls(), as one text a line.
    std::string calls() const
    {
        std::string text;
        for (const std::string& call : node_->calls()) text += call + "\n";
        return text;
    }

    SimulatedClock clock;
    Drive drive;

private:
    std::unique_ptr<Node> node_;
    std::unique_ptr<LinuxCdrom> source_; // destroyed before the node
};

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
                return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[b]) |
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
