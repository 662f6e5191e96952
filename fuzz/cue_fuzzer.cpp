// Feeds arbitrary bytes to the CUE sheet parser as a sheet's text, then lays
// out each sheet it takes with file lengths drawn from the input. Crashes,
// reads outside the text, an error or warning that is not one
// "PATH:LINE: ..." line, titles that are not UTF-8, and a layout that breaks
// its promises (tracks in order without gaps, at least one sector each, none
// past 99:59:74, pre-emphasis only on audio; sound only from inside the
// files) abort.

#include "drive/disc/CueLayout.h"
#include "drive/disc/CueSheet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace spindl;

void check(bool condition)
{
    if (!condition) std::abort();
}

constexpr std::string_view path = "fuzz.cue";

// "fuzz.cue:LINE: what", LINE within the sheet, no line break.
void checkError(const std::string& error, std::size_t lines)
{
    check(error.starts_with(std::string(path) + ":"));
    const std::size_t colon = error.find(": ", path.size() + 1);
    check(colon != std::string::npos && colon > path.size() + 1 && colon < path.size() + 8);
    const std::string number = error.substr(path.size() + 1, colon - path.size() - 1);
    check(number.find_first_not_of("0123456789") == std::string::npos);
    const long line = std::stol(number);
    check(line >= 1 && static_cast<std::size_t>(line) <= std::max<std::size_t>(lines, 1));
    check(error.find('\n') == std::string::npos && error.size() > colon + 2);
}

bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t more = c < 0x80                 ? 0
                                 : c >= 0xC2 && c <= 0xDF ? 1
                                 : c >= 0xE0 && c <= 0xEF ? 2
                                 : c >= 0xF0 && c <= 0xF4 ? 3
                                                          : 9;
        if (more == 9 || i + more >= text.size() + (more == 0 ? 1 : 0)) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += more + 1;
    }
    return true;
}

void checkInfo(const CueSheet& sheet)
{
    const DiscInfo& info = sheet.info;
    check(info.tracks.size() == sheet.tracks.size());
    check(isUtf8(info.title) && isUtf8(info.performer) && isUtf8(info.songwriter));
    check(info.catalog.empty() || info.catalog.size() == 13);
    for (const TrackInfo& track : info.tracks) {
        check(isUtf8(track.title) && isUtf8(track.performer) && isUtf8(track.songwriter));
        check(track.isrc.empty() || track.isrc.size() == 12);
    }
    check(sheet.leadOut.has_value() == (sheet.leadOutTrack >= 0));
    check(sheet.leadOutTrack < static_cast<int>(sheet.tracks.size()));
}

// File lengths near the indexes in each file, drawn from `seed`.
std::vector<std::int64_t> fileLengths(const CueSheet& sheet, std::uint64_t seed)
{
    std::vector<std::int64_t> furthest(sheet.files.size(), 0);
    for (const CueTrack& track : sheet.tracks) {
        for (const CueIndex* index : {track.index00 ? &*track.index00 : nullptr, &track.index01}) {
            if (index)
                furthest[static_cast<std::size_t>(index->file)] =
                    std::max(furthest[static_cast<std::size_t>(index->file)], index->sector);
        }
    }
    std::vector<std::int64_t> lengths;
    for (const std::int64_t sectors : furthest) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const std::uint64_t pick = seed >> 33;
        switch (pick % 4) {
        case 0: lengths.push_back((sectors + 1 + static_cast<std::int64_t>(pick / 4 % 40)) * cd::bytesPerSector); break;
        case 1:
            lengths.push_back(sectors * cd::bytesPerSector + static_cast<std::int64_t>(pick / 4 % 5000) - 2500);
            break;
        case 2: lengths.push_back(static_cast<std::int64_t>(pick / 4 % (1 << 22))); break;
        default: lengths.push_back(sectors * 2048 + static_cast<std::int64_t>(pick / 4 % 3) * 2048); break;
        }
    }
    return lengths;
}

void checkLayout(const CueSheet& sheet, const std::vector<std::int64_t>& lengths, const CueLayout& layout)
{
    const auto& tracks = layout.toc.tracks;
    check(tracks.size() == sheet.tracks.size() && !tracks.empty() && tracks.size() <= 99);
    std::int64_t next = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        check(tracks[t].start == next && tracks[t].length >= 1 && tracks[t].audio == sheet.tracks[t].audio);
        check(tracks[t].start + tracks[t].length - 1 <= cd::lastAddressableFrame);
        check(!tracks[t].preEmphasis || (tracks[t].audio && sheet.tracks[t].preEmphasis));
        next += tracks[t].length;
    }
    std::int64_t free = 0; // the first sector no extent has covered yet
    for (const CueExtent& extent : layout.audio) {
        check(extent.discStart >= free && extent.sectors >= 1 && extent.discStart + extent.sectors <= next);
        check(extent.file >= 0 && static_cast<std::size_t>(extent.file) < lengths.size());
        const std::int64_t bytes = lengths[static_cast<std::size_t>(extent.file)];
        check(extent.fileByte >= 0 && extent.fileByte % 4 == 0);
        check(extent.fileByte + (extent.sectors - 1) * cd::bytesPerSector < bytes);
        free = extent.discStart + extent.sectors;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The text in a heap block of exactly its size, so that reading past it is caught.
    const std::vector<char> bytes(data, data + size);
    const std::string_view text(bytes.data(), bytes.size());
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;

    std::string error;
    const auto sheet = parseCueSheet(path, text, error);
    if (!sheet) {
        checkError(error, lines);
        return 0;
    }
    check(!sheet->tracks.empty() && sheet->tracks.size() <= 99);
    for (const std::string& warning : sheet->warnings) checkError(warning, lines);
    checkInfo(*sheet);

    std::uint64_t seed = std::hash<std::string_view>{}(text);
    for (int round = 0; round < 4; ++round) {
        const auto lengths = fileLengths(*sheet, seed + static_cast<std::uint64_t>(round));
        const auto layout = layOutCueSheet(path, *sheet, lengths, error);
        if (layout) {
            checkLayout(*sheet, lengths, *layout);
        } else {
            checkError(error, lines);
        }
    }
    return 0;
}
