/*
 * Parses written track lengths into frame counts and lays those counts end to end as a table of
 * contents. A disc is built whole or not at all: one length that does not parse rejects the list.
 * The built-in discs go through the same parser, so their lengths obey the same rules.
 */
#include "drive/disc/Disc.h"

#include <algorithm>

namespace spindl {

namespace {

constexpr std::size_t maxTracks = 99;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "m:ss" or "mm:ss" with seconds below 60 and a length above zero, in frames.
std::optional<int> lengthFrames(std::string_view text)
{
    const auto colon = text.find(':');
    // Without a colon, find gives npos, which is neither 1 nor 2, so the index sums below stay
    // small and in range.
    if (colon != 1 && colon != 2) return std::nullopt;
    if (text.size() != colon + 3) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != colon && !isDigit(text[i])) return std::nullopt;
    }
    int minutes = 0;
    for (std::size_t i = 0; i < colon; ++i) minutes = minutes * 10 + (text[i] - '0');
    const int seconds = (text[colon + 1] - '0') * 10 + (text[colon + 2] - '0');
    if (seconds >= 60) return std::nullopt;
    const int total = minutes * 60 + seconds;
    if (total == 0) return std::nullopt;
    // "4:12" is 4 * 60 + 12 = 252 seconds, so 18900 frames; the longest, "99:59", gives 449925 and
    // fits an int.
    return total * Disc::framesPerSecond;
}

Disc discOf(std::initializer_list<std::string_view> lengths)
{
    // The built-in lengths are written correctly; fromLengths checks them anyway.
    return *Disc::fromLengths(lengths);
}

} // namespace

std::optional<Disc> Disc::fromLengths(const std::vector<std::string_view>& lengths)
{
    if (lengths.empty() || lengths.size() > maxTracks) return std::nullopt;
    Disc disc;
    disc.trackFrames.reserve(lengths.size());
    for (const auto text : lengths) {
        const auto frames = lengthFrames(text);
        if (!frames) return std::nullopt;
        disc.trackFrames.push_back(*frames);
    }
    return disc;
}

std::optional<DiscToc> readToc(const TraySlot& slot)
{
    if (!slot || slot->trackFrames.empty()) return std::nullopt;
    DiscToc toc;
    const std::size_t count = std::min(slot->trackFrames.size(), maxTracks);
    std::int64_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // trackFrames is public and may hold zero or less; one frame at least keeps the starts
        // strictly rising.
        const std::int64_t length = std::max(1, slot->trackFrames[i]);
        toc.tracks.push_back({start, length, true});
        // Lengths 18900 and 13875 give starts 0 and 18900, and the next track would start at
        // 32775.
        start += length;
    }
    return toc;
}

std::vector<TraySlot> builtInDiscs()
{
    return {
        discOf({"4:12", "3:05", "5:41", "3:58", "4:27", "2:49", "3:33", "5:02", "4:16", "3:21", "4:45",
                "5:58"}),
        discOf({"3:14", "2:31", "4:08", "3:47", "5:16", "2:58", "3:39", "4:51", "3:02", "4:24", "2:44",
                "3:56", "4:33", "5:29"}),
        discOf({"5:07", "4:18", "3:26", "6:00", "2:37", "4:49", "3:11", "5:35", "4:02", "3:44"}),
    };
}

} // namespace spindl
