/*
 * Looks up a sector's track by binary search, which relies on `tracks` being sorted by `start`.
 */
#include "platform/DiscToc.h"

#include <algorithm>

namespace spindl {

std::size_t DiscToc::trackAt(std::int64_t sector) const
{
    const auto after = std::upper_bound(tracks.begin(), tracks.end(), sector,
                                        [](std::int64_t s, const TocTrack& track) { return s < track.start; });
    // With starts 0, 100 and 250, sector 100 makes `after` index 2, so the result is 1.
    return after == tracks.begin() ? 0 : static_cast<std::size_t>(after - tracks.begin() - 1);
}

} // namespace spindl
