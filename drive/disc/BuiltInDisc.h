#pragma once

#include "drive/CdFormat.h"
#include "drive/disc/DiscImage.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace spindl {

// A disc of generated music, for a machine without a drive. Its table of
// contents is given; its sectors are computed when read.
//
// Each track opens with a count of beeps that tells its number (one long low
// beep for each ten, one short high beep for each unit), then plays a plucked
// melody over a bass line in its own key, scale and tempo: four-bar phrases
// that change from phrase to phrase and repeat every sixteen bars, so that
// seeking within a track is heard. The last seconds of a track fade out, so
// tracks meet in silence. Peaks stay below half of full scale.
//
// A sample depends only on its place on the disc, so a sector reads the same
// whatever was read before it.
class BuiltInDisc final : public DiscImage {
public:
    // `toc` is read as a drive reads it (readableToc: at most 99 tracks, all
    // audio; a table that breaks its contract gives an empty one); `number`
    // (from 1) names the disc and picks its tunes.
    BuiltInDisc(const DiscToc& toc, int number);
    ~BuiltInDisc() override;

    const DiscToc& toc() const override { return toc_; }

    // Sectors outside the disc come out as silence and unreadable; so do
    // those of a call whose `out` is shorter than `count` sectors, which
    // fills only the whole sectors that fit.
    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override;

    std::string name() const override;

private:
    struct Track; // a track's tune, worked out once

    void renderSector(std::int64_t sector, std::span<std::byte> out) const;

    DiscToc toc_;
    int number_;
    std::vector<Track> tracks_;
};

// The drive's own set of discs, which closing the door cycles through: a
// 12-track, a 14-track and a 10-track disc.
std::vector<TraySlot> builtInDiscs();

// The built-in discs as images, slot for slot as builtInDiscs(); an empty slot
// stays empty (null).
std::vector<std::unique_ptr<DiscImage>> builtInImages();

} // namespace spindl
