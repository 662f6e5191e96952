#include "drive/CdFormat.h"

#include <algorithm>

namespace spindl {

namespace {

// Far beyond any disc, and small enough that no arithmetic on frames,
// samples or milliseconds can overflow.
constexpr std::int64_t maxFrames = std::int64_t{1} << 40;

// "m:ss" or "mm:ss", seconds below 60, in frames.
std::optional<std::int64_t> lengthFrames(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon != 1 && colon != 2) return std::nullopt;
    // As "mm:ss:00", so the reading of times is written once.
    return text.size() == colon + 3 ? cd::readMsf(std::string(text) + ":00") : std::nullopt;
}

} // namespace

std::optional<DiscToc> readableToc(const DiscToc& toc)
{
    DiscToc read;
    const std::size_t count = std::min<std::size_t>(toc.tracks.size(), cd::maxTracks);
    read.tracks.assign(toc.tracks.begin(), toc.tracks.begin() + static_cast<std::ptrdiff_t>(count));
    std::int64_t next = 0;
    for (const TocTrack& track : read.tracks) {
        if (track.start != next || track.length < 1 || track.length > maxFrames - next) return std::nullopt;
        next = track.start + track.length;
    }
    if (read.tracks.empty()) return std::nullopt;
    read.firstAddress = std::clamp<std::int64_t>(toc.firstAddress, 0, maxFrames);
    read.laterSession = toc.laterSession < count ? toc.laterSession : 0;
    return read;
}

std::optional<DiscToc> tocOfLengths(const std::vector<std::string_view>& lengths)
{
    if (lengths.empty() || lengths.size() > static_cast<std::size_t>(cd::maxTracks)) return std::nullopt;
    DiscToc toc;
    std::int64_t start = 0;
    for (const auto text : lengths) {
        const auto frames = lengthFrames(text);
        if (!frames || *frames == 0) return std::nullopt;
        toc.tracks.push_back({start, *frames, true});
        start += *frames;
    }
    return toc;
}

} // namespace spindl
