#include "drive/disc/CueLayout.h"

#include <algorithm>

namespace spindl {

namespace {

// A stretch of a file whose sectors one track owns: from `sector` to the
// next segment's start, `sectorBytes` each, the first at `byte`.
struct Segment {
    // Counted from the start of the file, not of the run.
    std::int64_t sector = 0;
    std::int64_t byte = 0;
    int track = 0; // into CueSheet::tracks
};

// Once measured, a file has at least one segment, and the first starts at sector 0, so no sector
// is without an owner.
struct LaidFile {
    std::vector<Segment> segments;
    std::int64_t sectors = 0; // length in sectors, a short last one counted whole
    std::int64_t start = 0;   // first sector in the run of all files' sectors
};

class Layout {
public:
    Layout(const CueSheet& sheet, std::span<const std::int64_t> fileBytes) : sheet_(sheet), bytes_(fileBytes) {}

    // Cuts each file into segments and measures it. A fault: the FILE's
    // line and what is wrong.
    std::optional<std::pair<int, std::string>> measureFiles();
    CueLayout build();

private:
    int sectorBytes(const Segment& segment) const
    {
        return sheet_.tracks[static_cast<std::size_t>(segment.track)].sectorBytes;
    }
    std::int64_t position(const CueIndex& index) const
    {
        return files_[static_cast<std::size_t>(index.file)].start + index.sector;
    }
    const CueIndex& firstIndex(const CueTrack& track) const { return track.index00 ? *track.index00 : track.index01; }
    void emitContent(std::int64_t to);
    void emitSilence(std::int64_t sectors) { disc_ += sectors; }

    const CueSheet& sheet_;
    std::span<const std::int64_t> bytes_;
    std::vector<LaidFile> files_;
    std::int64_t content_ = 0; // position in the run of all files' sectors
    std::int64_t disc_ = 0;    // the disc sector it lands on
    CueLayout layout_;
};

std::optional<std::pair<int, std::string>> Layout::measureFiles()
{
    files_.resize(sheet_.files.size());
    // Indexes in sheet order, which within a file is sector order.
    struct Mark {
        const CueIndex* index;
        int track;
    };
    std::vector<Mark> marks;
    for (std::size_t t = 0; t < sheet_.tracks.size(); ++t) {
        const CueTrack& track = sheet_.tracks[t];
        if (track.index00) marks.push_back({&*track.index00, static_cast<int>(t)});
        marks.push_back({&track.index01, static_cast<int>(t)});
    }
    for (std::size_t f = 0; f < files_.size(); ++f) files_[f].segments.push_back({0, 0, sheet_.files[f].firstTrack});
    for (const Mark& mark : marks) {
        auto& segments = files_[static_cast<std::size_t>(mark.index->file)].segments;
        if (segments.back().track != mark.track) {
            const Segment& last = segments.back();
            segments.push_back(
                {mark.index->sector, last.byte + (mark.index->sector - last.sector) * sectorBytes(last), mark.track});
        }
    }

    std::int64_t start = 0;
    for (std::size_t f = 0; f < files_.size(); ++f) {
        LaidFile& file = files_[f];
        const std::int64_t size = std::max<std::int64_t>(bytes_[f], 0);
        for (std::size_t s = 0; s < file.segments.size(); ++s) {
            const Segment& segment = file.segments[s];
            if (s + 1 == file.segments.size() || size <= file.segments[s + 1].byte) {
                const std::int64_t rest = std::max<std::int64_t>(size - segment.byte, 0);
                file.sectors = segment.sector + (rest + sectorBytes(segment) - 1) / sectorBytes(segment);
                break;
            }
        }
        file.start = start;
        start += file.sectors;
    }

    // INDEX 00 may stand at a file's very end; INDEX 01 starts sound, so a
    // sector of the file must follow it.
    for (const Mark& mark : marks) {
        const LaidFile& file = files_[static_cast<std::size_t>(mark.index->file)];
        const bool starts = mark.index == &sheet_.tracks[static_cast<std::size_t>(mark.track)].index01;
        if (mark.index->sector < file.sectors || (!starts && mark.index->sector == file.sectors)) continue;
        const CueFile& cue = sheet_.files[static_cast<std::size_t>(mark.index->file)];
        const int number = sheet_.tracks[static_cast<std::size_t>(mark.track)].number;
        return std::pair{cue.line, cueQuoted(cue.name) + " is " + cd::msfText(file.sectors) +
                                       " long, too short for INDEX " + (starts ? "01" : "00") + " of TRACK " +
                                       cueNumber(number) + " at " + cd::msfText(mark.index->sector)};
    }
    if (const auto& end = sheet_.leadOut) {
        const LaidFile& file = files_[static_cast<std::size_t>(end->file)];
        if (end->sector > file.sectors) {
            const CueFile& cue = sheet_.files[static_cast<std::size_t>(end->file)];
            return std::pair{cue.line, cueQuoted(cue.name) + " is " + cd::msfText(file.sectors) +
                                           " long, too short for the REM LEAD-OUT at " + cd::msfText(end->sector)};
        }
    }
    return std::nullopt;
}

// Lays the run of file sectors from content_ up to `to` onto the disc.
void Layout::emitContent(std::int64_t to)
{
    for (std::size_t f = 0; f < files_.size() && content_ < to; ++f) {
        const LaidFile& file = files_[f];
        const std::int64_t fileEnd = file.start + file.sectors;
        for (std::size_t s = 0; s < file.segments.size() && content_ < to; ++s) {
            const Segment& segment = file.segments[s];
            const std::int64_t segmentEnd =
                s + 1 < file.segments.size() ? file.start + file.segments[s + 1].sector : fileEnd;
            if (content_ >= segmentEnd) continue;
            const std::int64_t sectors = std::min(to, segmentEnd) - content_;
            if (sheet_.tracks[static_cast<std::size_t>(segment.track)].audio && sectors > 0) {
                const std::int64_t fileByte =
                    segment.byte + (content_ - file.start - segment.sector) * cd::bytesPerSector;
                layout_.audio.push_back({disc_, sectors, static_cast<int>(f), fileByte});
            }
            content_ += sectors;
            disc_ += sectors;
        }
    }
}

CueLayout Layout::build()
{
    const auto& tracks = sheet_.tracks;
    content_ = position(tracks.front().index01);
    std::vector<std::int64_t> starts;
    const auto endsSession = [&](std::size_t t) {
        return sheet_.leadOut && sheet_.leadOutTrack == static_cast<int>(t);
    };
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (t > 0 && endsSession(t - 1)) {
            // The first session's lead-out, and the gap up to the next
            // session's first track, are not on the disc.
            emitContent(position(*sheet_.leadOut));
            content_ = std::max(content_, position(tracks[t].index01));
        } else if (t > 0) {
            emitContent(position(firstIndex(tracks[t])));
            emitSilence(tracks[t - 1].postgap + tracks[t].pregap);
            emitContent(position(tracks[t].index01));
        }
        starts.push_back(disc_);
    }
    if (endsSession(tracks.size() - 1)) {
        emitContent(position(*sheet_.leadOut));
    } else {
        emitContent(files_.back().start + files_.back().sectors);
        emitSilence(tracks.back().postgap);
    }
    starts.push_back(disc_);

    for (std::size_t t = 0; t < tracks.size(); ++t) {
        layout_.toc.tracks.push_back(
            {starts[t], starts[t + 1] - starts[t], tracks[t].audio, tracks[t].audio && tracks[t].preEmphasis});
    }
    // On the disc, track 1's pregap in the file and its PREGAP came before
    // its INDEX 01; a lead-out before a later track began a later session.
    layout_.toc.firstAddress = position(tracks.front().index01) + tracks.front().pregap;
    if (sheet_.leadOut && static_cast<std::size_t>(sheet_.leadOutTrack) + 1 < tracks.size())
        layout_.toc.laterSession = static_cast<std::size_t>(sheet_.leadOutTrack) + 1;
    return std::move(layout_);
}

} // namespace

std::optional<CueLayout> layOutCueSheet(std::string_view path, const CueSheet& sheet,
                                        std::span<const std::int64_t> fileBytes, std::string& error)
{
    // build takes the first and last track and the last file without asking, and measureFiles
    // reads one length per file, so these cases must end here.
    if (sheet.tracks.empty() || sheet.files.empty() || fileBytes.size() != sheet.files.size()) {
        error = std::string(path) + ":1: the sheet has no tracks or its files are not all measured";
        return std::nullopt;
    }
    Layout layout(sheet, fileBytes);
    if (const auto fault = layout.measureFiles()) {
        error = std::string(path) + ":" + std::to_string(fault->first) + ": " + fault->second;
        return std::nullopt;
    }
    CueLayout result = layout.build();
    for (std::size_t t = 0; t < result.toc.tracks.size(); ++t) {
        if (result.toc.tracks[t].length < 1) {
            error = std::string(path) + ":" + std::to_string(sheet.tracks[t].line) + ": TRACK " +
                    cueNumber(sheet.tracks[t].number) + " has no length";
            return std::nullopt;
        }
        // The last sector of a track must have an address a CD can write.
        const TocTrack& track = result.toc.tracks[t];
        // A start of 100 and a length of 50 put the last sector at 149, hence the minus one.
        if (track.start + track.length - 1 > cd::lastAddressableFrame) {
            error = std::string(path) + ":" + std::to_string(sheet.tracks[t].line) + ": TRACK " +
                    cueNumber(sheet.tracks[t].number) + " ends at " + cd::msfText(track.start + track.length) +
                    ", past the longest disc a CD can address (" + cd::msfText(cd::lastAddressableFrame) + ")";
            return std::nullopt;
        }
    }
    return result;
}

} // namespace spindl
