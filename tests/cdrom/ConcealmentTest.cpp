#include "drive/CdFormat.h"
#include "drive/disc/CdromSystem.h"
#include "drive/disc/Concealment.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spindl {
namespace {

constexpr std::size_t framesPerSector = cd::samplesPerSector;

// The straight line the fixture's sound follows, frame by frame across the
// sectors; the left channel rises, the right one falls.
StereoFrame line(std::int64_t frame)
{
    return {static_cast<std::int16_t>(1000 + 3 * frame), static_cast<std::int16_t>(-2 * frame)};
}

// The fixture's sound: the line, with a spike at frame 300 of every sector
// that only the sector as read can hold (an interpolation across the whole
// sector loses it).
StereoFrame recorded(std::int64_t frame)
{
    StereoFrame value = line(frame);
    if (frame % static_cast<std::int64_t>(framesPerSector) == 300) {
        value[0] = static_cast<std::int16_t>(value[0] + 5000);
        value[1] = static_cast<std::int16_t>(value[1] - 5000);
    }
    return value;
}

void put(std::vector<std::byte>& bytes, std::size_t frame, StereoFrame value)
{
    for (std::size_t channel = 0; channel < 2; ++channel) {
        const auto bits = static_cast<std::uint16_t>(value[channel]);
        bytes[frame * 4 + channel * 2] = static_cast<std::byte>(bits & 0xFF);
        bytes[frame * 4 + channel * 2 + 1] = static_cast<std::byte>(bits >> 8);
    }
}

StereoFrame frameAt(const std::vector<std::byte>& bytes, std::size_t frame)
{
    return {cd::sampleAt(bytes, frame * 2), cd::sampleAt(bytes, frame * 2 + 1)};
}

// What sector `sector` of `bytes` holds: 'r' as recorded, 'l' the line
// (the spike gone), 's' silence, 'h' every frame the line's at `heldAt`,
// '?' anything else.
char heard(const std::vector<std::byte>& bytes, std::size_t sector, std::int64_t heldAt)
{
    bool asRecorded = true, onTheLine = true, silent = true, held = true;
    for (std::size_t i = 0; i < framesPerSector; ++i) {
        const std::size_t frame = sector * framesPerSector + i;
        const StereoFrame got = frameAt(bytes, frame);
        asRecorded = asRecorded && got == recorded(static_cast<std::int64_t>(frame));
        onTheLine = onTheLine && got == line(static_cast<std::int64_t>(frame));
        silent = silent && got == StereoFrame{0, 0};
        held = held && heldAt >= 0 && got == line(heldAt);
    }
    return asRecorded ? 'r' : onTheLine ? 'l' : silent ? 's' : held ? 'h' : '?';
}

char letter(SectorSound sound)
{
    switch (sound) {
    case SectorSound::asRead: return 'a';
    case SectorSound::interpolated: return 'i';
    case SectorSound::silent: break;
    }
    return 's';
}

TEST(Concealment, InterpolatesFlaggedSamplesAndLoneSectorsAndSilencesLongerStretches)
{
    struct Case {
        const char* name;
        const char* reads;                // a sector each: g good, f flagged, b bad
        std::vector<std::size_t> flagged; // the C2-flagged bytes of each flagged sector
        bool pointers;                    // false: no C2 pointers were given
        bool before;                      // the frame before the first sector is known
        const char* sound;                // what conceal() says: a as read, i interpolated, s silent
        const char* heard;                // as heard() tells it
        std::int64_t heldAt = -1;
    } const cases[] = {
        {"all read", "ggg", {}, true, false, "aaa", "rrr"},
        {"a lone bad sector between good ones", "gbg", {}, true, false, "aia", "rlr"},
        {"two bad sectors are silent", "gbbg", {}, true, false, "assa", "rssr"},
        {"three bad sectors are silent", "gbbbg", {}, true, false, "asssa", "rsssr"},
        {"a flagged sector: its flagged samples alone",
         "gfg",
         {40, 41, 42, 43, 44, 45, 46, 47},
         true,
         false,
         "aia",
         "rrr"},
        {"a flagged sector without pointers: all of it", "gfg", {}, false, false, "aia", "rlr"},
        {"a bad sector beside a flagged one is lone", "fbg", {40, 41, 42, 43}, true, false, "iia", "rlr"},
        {"a flagged sector beside two bad ones", "fbbg", {40, 41, 42, 43}, true, false, "issa", "rssr"},
        {"a lone bad sector first, the frame before known", "bgg", {}, true, true, "iaa", "lrr"},
        {"a lone bad sector first, nothing before: held at what follows",
         "bgg",
         {},
         true,
         false,
         "iaa",
         "hrr",
         static_cast<std::int64_t>(framesPerSector)},
        {"a lone bad sector last: held at what came before",
         "ggb",
         {},
         true,
         false,
         "aai",
         "rrh",
         static_cast<std::int64_t>(2 * framesPerSector - 1)},
    };
    constexpr StereoFrame garbage{0x7F7F, -0x7F7F};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reads = c.reads;
        std::vector<std::byte> bytes(reads.size() * cd::bytesPerSector);
        std::vector<SectorRead> states;
        std::vector<std::uint8_t> c2(c.pointers ? reads.size() * cdromC2BytesPerSector : 0);
        for (std::size_t sector = 0; sector < reads.size(); ++sector) {
            const char read = reads[sector];
            states.push_back(read == 'g' ? SectorRead::good : read == 'f' ? SectorRead::flagged : SectorRead::bad);
            for (std::size_t i = 0; i < framesPerSector; ++i) {
                const std::size_t frame = sector * framesPerSector + i;
                put(bytes, frame, read == 'b' ? garbage : recorded(static_cast<std::int64_t>(frame)));
            }
            if (read != 'f') continue;
            for (const std::size_t byte : c.flagged) {
                bytes[sector * cd::bytesPerSector + byte] = std::byte{0x7F};
                c2[sector * cdromC2BytesPerSector + byte / 8] |= static_cast<std::uint8_t>(0x80 >> (byte % 8));
            }
        }

        const auto sound = conceal(bytes, states, c2, c.before ? std::optional(line(-1)) : std::nullopt);
        std::string said, got;
        for (std::size_t sector = 0; sector < reads.size(); ++sector) {
            said += letter(sound[sector]);
            got += heard(bytes, sector, c.heldAt);
        }
        EXPECT_EQ(said, c.sound);
        EXPECT_EQ(got, c.heard);
    }
}

} // namespace
} // namespace spindl
