#pragma once

// A disc image held in memory whose samples follow the disc pattern (or are
// silent, for long plays where only time matters), and which checks that it
// is read as its contract says.

#include "drive/disc/DiscImage.h"
#include "tests/support/DiscPattern.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace spindl::test {

class PatternDiscImage final : public DiscImage {
public:
    enum class Samples { pattern, silence };

    explicit PatternDiscImage(DiscToc toc, Samples samples = Samples::pattern) : toc_(std::move(toc)), samples_(samples)
    {
    }

    const DiscToc& toc() const override { return toc_; }

    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override
    {
        reads.fetch_add(1);
        if (first < 0 || count < 0 || first + count > toc_.leadOut() ||
            out.size() != static_cast<std::size_t>(count) * cd::bytesPerSector) {
            badReads.fetch_add(1);
            ReadResult refused;
            refused.add(first, count, false);
            return refused;
        }
        if (samples_ == Samples::pattern) {
            fillPattern(first, count, out);
        } else {
            std::fill(out.begin(), out.end(), std::byte{0});
        }
        // Data-track sectors come out as silence.
        for (const TocTrack& track : toc_.tracks) {
            if (track.audio) continue;
            const std::int64_t from = std::max(first, track.start);
            const std::int64_t to = std::min(first + count, track.start + track.length);
            if (from < to) {
                const auto at = static_cast<std::size_t>((from - first) * cd::bytesPerSector);
                std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), (to - from) * cd::bytesPerSector,
                            std::byte{0});
            }
        }
        return {};
    }

    std::string name() const override { return "pattern disc"; }
    DiscInfo info() const override { return titles; }

    DiscInfo titles; // what info() gives

    std::atomic<int> reads{0};
    std::atomic<int> badReads{0}; // reads outside the disc or with a wrong buffer

private:
    DiscToc toc_;
    Samples samples_;
};

// A table of contents of audio tracks of the given lengths in frames.
inline DiscToc tocOfFrames(std::initializer_list<std::int64_t> lengths)
{
    DiscToc toc;
    std::int64_t start = 0;
    for (const std::int64_t length : lengths) {
        toc.tracks.push_back({start, length, true});
        start += length;
    }
    return toc;
}

} // namespace spindl::test
