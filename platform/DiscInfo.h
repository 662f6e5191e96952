#pragma once

#include <string>
#include <vector>

namespace spindl {

// Titles and codes of one track, as the disc gives them (a sheet's TITLE,
// PERFORMER, SONGWRITER and ISRC, or a CD's CD-Text and sub-channel). UTF-8;
// empty where the disc has none.
struct TrackInfo {
    std::string title;
    std::string performer;
    std::string songwriter;
    std::string isrc; // 12 characters, "CCXXXYYNNNNN"
    friend bool operator==(const TrackInfo&, const TrackInfo&) = default;
};

// Titles and codes of a whole disc. `tracks` is empty (the disc has none) or
// holds one entry for each track of the table of contents, in order.
struct DiscInfo {
    std::string title;
    std::string performer;
    std::string songwriter;
    std::string catalog; // the 13-digit catalogue number (UPC/EAN)
    std::vector<TrackInfo> tracks;
    friend bool operator==(const DiscInfo&, const DiscInfo&) = default;
};

} // namespace spindl
