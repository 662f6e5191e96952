/*
 * Hides unread audio in two passes: the sectors are gone through first, marking single samples as
 * bad or zeroing whole runs, and then straight lines are drawn across the marked samples. The
 * passes share `bad`, one entry per 16-bit sample with left and right alternating. Their order
 * matters, since the second pass takes the zeros of a silenced run as good neighbours and lets a
 * flagged sector beside it ramp down to them.
 */
#include "drive/disc/Concealment.h"

#include "drive/CdFormat.h"
#include "drive/disc/CdromSystem.h"

#include <algorithm>
#include <cmath>

namespace spindl {
namespace {

constexpr std::size_t samplesPerSector = cd::bytesPerSector / 2;

// Replaces the samples `bad` marks with a straight line between the good ones
// each side of them, channel by channel. A run at the end holds its start.
void interpolate(std::span<std::byte> bytes, const std::vector<bool>& bad, const std::optional<StereoFrame>& before)
{
    const std::size_t frames = bytes.size() / 4;
    for (std::size_t channel = 0; channel < 2; ++channel) {
        for (std::size_t frame = 0; frame < frames;) {
            if (!bad[frame * 2 + channel]) {
                ++frame;
                continue;
            }
            std::size_t end = frame;
            while (end < frames && bad[end * 2 + channel]) ++end;
            const bool hasLeft = frame > 0 || before;
            const bool hasRight = end < frames;
            // The sample before a run is good, because the loop steps over each bad run whole.
            // With no good sample on either side, the run becomes zero.
            const double left = frame > 0 ? cd::sampleAt(bytes, (frame - 1) * 2 + channel)
                                : before  ? (*before)[channel]
                                          : 0.0;
            const double right = hasRight ? cd::sampleAt(bytes, end * 2 + channel) : left;
            const double from = hasLeft ? left : right;
            // Two bad samples between 100 and 400 make three steps, so t is 1/3 and 2/3 and they
            // become 200 and 300.
            const double steps = static_cast<double>(end - frame + 1);
            for (std::size_t k = frame; k < end; ++k) {
                const double t = static_cast<double>(k - frame + 1) / steps;
                cd::putSample(bytes, k * 2 + channel,
                              static_cast<std::int16_t>(std::lround(from + (right - from) * t)));
            }
            frame = end;
        }
    }
}

} // namespace

std::vector<SectorSound> conceal(std::span<std::byte> bytes, std::span<const SectorRead> reads,
                                 std::span<const std::uint8_t> c2, std::optional<StereoFrame> before)
{
    // Entries of `reads` beyond the whole sectors in `bytes` are not looked at and stay asRead in
    // the result.
    const std::size_t sectors = std::min(reads.size(), bytes.size() / cd::bytesPerSector);
    bytes = bytes.first(sectors * cd::bytesPerSector);
    std::vector<SectorSound> sound(reads.size(), SectorSound::asRead);
    std::vector<bool> bad(bytes.size() / 2, false);
    for (std::size_t i = 0; i < sectors;) {
        if (reads[i] == SectorRead::good) {
            ++i;
            continue;
        }
        if (reads[i] == SectorRead::flagged) {
            // Only the samples with a flagged byte; a sector without its
            // pointers counts as flagged throughout.
            const std::size_t pointers = i * cdromC2BytesPerSector;
            // The highest bit of a pointer byte stands for the earliest byte. Byte 10 is checked
            // in pointer byte 1 with mask 0x20, and marks sample 5 whole, the right channel of
            // frame 2.
            for (std::size_t byte = 0; byte < cd::bytesPerSector; ++byte) {
                const std::size_t at = pointers + byte / 8;
                if (at >= c2.size() || (c2[at] & (0x80 >> (byte % 8))) != 0)
                    bad[i * samplesPerSector + byte / 2] = true;
            }
            sound[i++] = SectorSound::interpolated;
            continue;
        }
        std::size_t end = i;
        while (end < sectors && reads[end] == SectorRead::bad) ++end;
        if (end - i == 1) {
            std::fill_n(bad.begin() + static_cast<std::ptrdiff_t>(i * samplesPerSector), samplesPerSector, true);
            sound[i] = SectorSound::interpolated;
        } else {
            // These samples are not marked in `bad`, so the interpolation leaves the zeros alone.
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(i * cd::bytesPerSector),
                      bytes.begin() + static_cast<std::ptrdiff_t>(end * cd::bytesPerSector), std::byte{0});
            std::fill(sound.begin() + static_cast<std::ptrdiff_t>(i), sound.begin() + static_cast<std::ptrdiff_t>(end),
                      SectorSound::silent);
        }
        i = end;
    }
    interpolate(bytes, bad, before);
    return sound;
}

} // namespace spindl
