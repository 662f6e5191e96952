#include "drive/disc/CdromDisc.h"

#include "drive/disc/CdText.h"

#include <string>
#include <vector>

namespace spindl {
namespace {

// Between the sessions of a multi-session disc (CD-Extra: audio, then a data
// session) lie the first session's lead-out (6750 sectors), the next one's
// lead-in (4500) and its first track's two-second pregap: none of it can be
// read.
constexpr std::int64_t sessionGap = 6750 + 4500 + cd::leadInFrames;

void readTitles(CdromSystem& system, int descriptor, CdromDisc& disc, int firstTrack)
{
    std::vector<std::uint8_t> packs;
    DiscInfo text;
    if (system.readCdText(descriptor, packs) == 0) text = decodeCdText(packs);
    // The disc numbers the tracks of its CD-Text; the table counts from its first.
    DiscInfo& titles = disc.titles;
    titles = text;
    titles.tracks.assign(disc.toc.tracks.size(), TrackInfo{});
    for (std::size_t i = 0; i < titles.tracks.size(); ++i) {
        const std::size_t number = static_cast<std::size_t>(firstTrack) + i;
        if (number >= 1 && number <= text.tracks.size()) titles.tracks[i] = text.tracks[number - 1];
    }
    std::string catalogue;
    if (system.catalogue(descriptor, catalogue) == 0 && !catalogue.empty()) titles.catalog = catalogue;
}

} // namespace

std::optional<CdromDisc> readCdromDisc(CdromSystem& system, int descriptor)
{
    CdromTocHeader header;
    if (system.tocHeader(descriptor, header) != 0 || header.firstTrack < 1 || header.lastTrack < header.firstTrack ||
        header.lastTrack > cd::maxTracks)
        return std::nullopt;
    std::vector<CdromTocEntry> entries(static_cast<std::size_t>(header.lastTrack - header.firstTrack + 2));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool leadOut = i + 1 == entries.size();
        const int track = leadOut ? cdromLeadOutTrack : header.firstTrack + static_cast<int>(i);
        if (system.tocEntry(descriptor, track, entries[i]) != 0) return std::nullopt;
    }

    CdromDisc disc;
    disc.firstLba = entries.front().lba;
    disc.toc.firstAddress = disc.firstLba;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        const std::int64_t start = entries[i].lba - disc.firstLba;
        const std::int64_t end = entries[i + 1].lba - disc.firstLba;
        if (entries[i].lba < 0 || end <= start) return std::nullopt;
        disc.toc.tracks.push_back({start, end - start, !entries[i].data, entries[i].preEmphasis});
    }

    // On a multi-session disc the audio track before the last session ends a
    // session gap before it. The data track takes the gap.
    std::int64_t sessionLba = 0;
    if (system.lastSessionStart(descriptor, sessionLba) == 0 && sessionLba > disc.firstLba) {
        const std::int64_t sessionStart = sessionLba - disc.firstLba;
        const std::int64_t audioEnd = sessionStart - sessionGap;
        auto& tracks = disc.toc.tracks;
        for (std::size_t i = 1; i < tracks.size(); ++i) {
            TocTrack& before = tracks[i - 1];
            TocTrack& data = tracks[i];
            if (data.start == sessionStart && !data.audio && before.audio && audioEnd > before.start) {
                data.length += data.start - audioEnd;
                data.start = audioEnd;
                before.length = audioEnd - before.start;
                disc.toc.laterSession = i;
            }
        }
    }
    readTitles(system, descriptor, disc, header.firstTrack);
    return disc;
}

} // namespace spindl
