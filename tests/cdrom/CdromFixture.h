#pragma once

#include "drive/disc/CdromDiscovery.h"
#include "tests/cdrom/FakeCdromSystem.h"
#include "tests/support/DiscPattern.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace spindl::test {

// Two audio tracks (300 and 200 sectors) and a data track (1000 sectors).
inline FakeDisc mixedDisc()
{
    return FakeDisc::audio({300, 200}, 1000);
}

// CD-Extra: two audio tracks (20000 and 30000 sectors) in the first session,
// a data track of 10000 in the second.
inline FakeDisc cdExtraDisc()
{
    FakeDisc disc = FakeDisc::audio({20000, 30000});
    disc.tracks.push_back({61400, true}); // after the 11400 sectors between sessions
    disc.leadOut = 71400;
    disc.lastSession = 61400;
    return disc;
}

// A simulated drive at /dev/sr0 holding mixedDisc(), and the source over it.
struct SimulatedCdrom {
    SimulatedCdrom()
    {
        drive.disc = mixedDisc();
        system.nodes["/dev/sr0"] = {0, &drive};
    }

    LinuxCdrom& source()
    {
        if (!source_) {
            std::string error;
            source_ = openCdromDrive(system, "/dev/sr0", clock, error);
            EXPECT_TRUE(source_) << error;
        }
        return *source_;
    }

    // The source, asked once so that it holds the disc.
    LinuxCdrom& loaded()
    {
        EXPECT_EQ(source().tray(), TrayState::loaded);
        return source();
    }

    SimulatedClock clock;
    FakeDrive drive;
    FakeCdromSystem system;

private:
    std::unique_ptr<LinuxCdrom> source_;
};

class CdromFixture : public ::testing::Test, public SimulatedCdrom {};

// `count` sectors' bytes: what read() fills.
inline std::vector<std::byte> sectors(int count)
{
    return std::vector<std::byte>(static_cast<std::size_t>(count) * cd::bytesPerSector);
}

// The disc sector whose samples `bytes` holds at sector `index`, or -1 for
// silence, -2 for anything else.
inline std::int64_t sectorHeard(const std::vector<std::byte>& bytes, int index)
{
    const std::size_t at = static_cast<std::size_t>(index) * cd::bytesPerSector;
    auto sample = [&](std::size_t i) {
        const std::size_t byte = at + i * 4;
        auto word = [&](std::size_t b) {
            return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[b]) |
                                             static_cast<std::uint16_t>(static_cast<std::uint16_t>(bytes[b + 1]) << 8));
        };
        return patternSample(word(byte), word(byte + 2));
    };
    bool silent = true;
    for (std::size_t i = at; i < at + cd::bytesPerSector; ++i) silent = silent && bytes[i] == std::byte{0};
    if (silent) return -1;
    const std::int64_t sector = sample(0) / cd::samplesPerSector;
    for (std::size_t i = 0; i < cd::samplesPerSector; ++i)
        if (sample(i) != sector * cd::samplesPerSector + static_cast<std::int64_t>(i)) return -2;
    return sector;
}

// sectorHeard() of every sector in `bytes`.
inline std::vector<std::int64_t> heard(const std::vector<std::byte>& bytes)
{
    std::vector<std::int64_t> result;
    for (int i = 0; i < static_cast<int>(bytes.size() / cd::bytesPerSector); ++i)
        result.push_back(sectorHeard(bytes, i));
    return result;
}

// What heard() should give for sectors [first, first + count) when the
// sectors in [silentFrom, silentTo) are silent and the others read right.
inline std::vector<std::int64_t> expectedHeard(std::int64_t first, int count, std::int64_t silentFrom = 0,
                                               std::int64_t silentTo = 0)
{
    std::vector<std::int64_t> result;
    for (std::int64_t sector = first; sector < first + count; ++sector)
        result.push_back(sector >= silentFrom && sector < silentTo ? -1 : sector);
    return result;
}

} // namespace spindl::test
