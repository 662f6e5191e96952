/*
 * Builds the fake drive's disc layouts and finds the track that holds a sector. The builders lay
 * tracks end to end from LBA 0 and record one lead-out per session, which trackAt later uses to
 * reject sectors between sessions.
 */
#include "tests/fakecd/FakeCdDisc.h"

namespace spindl::fakecd {
namespace {

// Between two sessions: the first one's lead-out, the next one's lead-in and
// its first track's pregap.
constexpr std::int64_t sessionChange = 6750 + 4500 + 150;

void addAudio(Disc& disc, std::int64_t& lba, const std::vector<std::int64_t>& lengths)
{
    for (const std::int64_t length : lengths) {
        disc.tracks.push_back({lba});
        lba += length;
    }
}

} // namespace

const Track* Disc::trackAt(std::int64_t lba) const
{
    const Track* found = nullptr;
    for (const Track& track : tracks) {
        // Relies on tracks being in ascending order of start.
        if (track.start > lba) break;
        found = &track;
    }
    if (!found) return nullptr;
    // Sessions count from 1, lead-outs from index 0. A sector at or past its session's lead-out
    // belongs to no track.
    const auto session = static_cast<std::size_t>(found->session - 1);
    return session < leadOuts.size() && lba < leadOuts[session] ? found : nullptr;
}

Disc Disc::audio(const std::vector<std::int64_t>& lengths)
{
    Disc disc;
    std::int64_t lba = 0;
    addAudio(disc, lba, lengths);
    disc.leadOuts = {lba};
    return disc;
}

Disc Disc::enhanced(const std::vector<std::int64_t>& lengths, std::int64_t dataLength)
{
    Disc disc = audio(lengths);
    // Audio of 3000 sectors puts the data track at 14400.
    const std::int64_t dataStart = disc.leadOut() + sessionChange;
    disc.tracks.push_back({dataStart, true, false, 2});
    disc.leadOuts.push_back(dataStart + dataLength);
    return disc;
}

Disc Disc::mixedMode(std::int64_t dataLength, const std::vector<std::int64_t>& lengths)
{
    Disc disc;
    disc.tracks.push_back({0, true});
    std::int64_t lba = dataLength;
    addAudio(disc, lba, lengths);
    disc.leadOuts = {lba};
    return disc;
}

// XOR with a nonzero value guarantees that the byte changes.
std::uint8_t damaged(std::uint8_t byte, int index)
{
    // The high byte of a little-endian sample moves it by up to 0x65FF.
    return static_cast<std::uint8_t>(byte ^ (index % 2 == 1 ? 0x65 : 0x3C));
}

} // namespace spindl::fakecd
