/*
 * Turns a parsed sheet, or a plain list of sound files, into a disc whose audio can be read by
 * sector. Both ways in share one path: openFiles opens each file and measures it, layOutCueSheet
 * places those lengths on the disc, and only then is the object built. The sources stay in the
 * order of the sheet's files, because each extent of the layout refers to its source by index. A
 * read starts as silence, finds the extents it overlaps and has readAudio fill in each part, so
 * whatever no extent covers stays zero.
 */
#include "drive/disc/CueDisc.h"

#include "drive/AsciiText.h"
#include "drive/disc/TextDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace spindl {

namespace {

constexpr std::int64_t largestSheet = 1 << 20;
// Frames beyond any real sound file; a reader that does not know the length
// may say "as many as there can be".
constexpr std::int64_t longestSound = std::int64_t{1} << 40;

// The one entry of `folder` named `name` but for the case of its letters;
// empty when there is none, or more than one.
std::filesystem::path caseLookup(const std::filesystem::path& folder, const std::string& name)
{
    // `found` is built from `folder` and not from the entry's own path, so that an empty folder,
    // searched as ".", gives a plain relative name. A second match gives up, since nothing tells
    // which of the two was meant.
    std::error_code failed;
    std::filesystem::path found;
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        if (!ascii::sameLetters(entry->path().filename().string(), name)) continue;
        if (!found.empty()) return {};
        found = folder / entry->path().filename();
    }
    return found;
}

// Where the file a sheet names lies: as written (relative to the sheet's
// folder), else with its backslashes read as folder separators, else with
// each part of that looked up in its folder without regard to letter case.
// Empty when it is found as written; the path found otherwise.
std::string lookUp(const std::filesystem::path& folder, const std::string& written)
{
    // symlink_status does not follow a link, so a link whose target is gone still counts as being
    // there as written, and the fault shows up when the file is opened.
    const auto at = [&](const std::filesystem::path& name) { return name.is_absolute() ? name : folder / name; };
    std::error_code failed;
    if (std::filesystem::exists(std::filesystem::symlink_status(at(written), failed))) return {};
    std::string slashed = written;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::filesystem::path separated(slashed);
    if (slashed != written && std::filesystem::exists(std::filesystem::symlink_status(at(separated), failed))) {
        return at(separated).string();
    }
    // For "Music\A.WAV" on a case-sensitive system that holds music/a.wav, the walk looks up
    // "Music" and gets music, then looks up "A.WAV" inside it and gets a.wav.
    std::filesystem::path walked = separated.is_absolute() ? separated.root_path() : folder;
    for (const auto& part : separated.relative_path()) {
        const std::string piece = part.string();
        if (piece.empty() || piece == "." || piece == "..") {
            walked /= part;
            continue;
        }
        // An exact match wins at each level, so entries that differ only in case are ambiguous
        // only when none is spelled as the sheet has it.
        if (std::filesystem::exists(std::filesystem::symlink_status(walked / part, failed))) {
            walked /= part;
            continue;
        }
        walked = caseLookup(walked, piece);
        // Empty also stands for a file found nowhere; openFiles then tries the path as written,
        // and its failure becomes the error.
        if (walked.empty()) return {};
    }
    return walked.string();
}

} // namespace

// Which of `file` and `sound` is set follows from `type`. `bytes` is the raw file's size or, for a
// sound file, its length as if decoded to stereo, so the layout can measure both alike.
struct CueDisc::Source {
    CueFileType type = CueFileType::binary;
    Descriptor file;                  // BINARY, MOTOROLA
    std::unique_ptr<SoundFile> sound; // WAVE, FLAC, AIFF, MP3
    std::int64_t bytes = 0;           // length as 16-bit stereo bytes
};

CueDisc::CueDisc(std::string path, CueLayout layout, DiscInfo info, std::vector<std::string> warnings,
                 std::vector<Source> sources)
    : path_(std::move(path)),
      layout_(std::move(layout)),
      info_(std::move(info)),
      warnings_(std::move(warnings)),
      sources_(std::move(sources))
{
}

// Defined here because Source is incomplete in the header, and destroying the vector of them needs
// the whole type.
CueDisc::~CueDisc() = default;

std::optional<CueSheet> readCueSheet(const std::string& path, std::string& error)
{
    std::string why;
    std::int64_t size = 0;
    const Descriptor file = openRegularFile(path, size, why);
    if (!file.valid()) {
        error = path + ": cannot read the sheet: " + why;
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so the size of the file cannot ask for more than 1
    // MiB.
    if (size > largestSheet) {
        error = path + ": too large for a CUE sheet (over 1 MiB)";
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    // Reaching the end of a file early is no error and sets no errno. Clearing it first keeps an
    // older value from being reported as the cause.
    errno = 0;
    if (readAt(file.get(), 0, std::as_writable_bytes(std::span(text))) != text.size()) {
        error = path + ": cannot read the sheet: " + (errno != 0 ? std::strerror(errno) : "it got shorter");
        return std::nullopt;
    }
    return parseCueSheet(path, text, error);
}

std::unique_ptr<CueDisc> CueDisc::open(const std::string& sheetPath, std::string& error,
                                       const SoundFileOpener& openSoundFile)
{
    const auto sheet = readCueSheet(sheetPath, error);
    if (!sheet) return nullptr;
    return open(sheetPath, *sheet, error, openSoundFile);
}

std::unique_ptr<CueDisc> CueDisc::open(const std::string& sheetPath, const CueSheet& sheet, std::string& error,
                                       const SoundFileOpener& openSoundFile)
{
    const auto at = [&](int line) { return sheetPath + ":" + std::to_string(line) + ": "; };
    std::vector<std::string> warnings = sheet.warnings;
    std::vector<Source> sources;
    if (!openFiles(std::filesystem::path(sheetPath).parent_path().string(), sheet, at, openSoundFile, sources, warnings,
                   error)) {
        return nullptr;
    }
    // The lengths are known only once the files are open, and layOutCueSheet refuses a list that
    // does not have exactly one length for each FILE entry.
    auto layout = layOutCueSheet(sheetPath, sheet, lengthsOf(sources), error);
    if (!layout) return nullptr;
    return std::unique_ptr<CueDisc>(
        new CueDisc(sheetPath, std::move(*layout), sheet.info, std::move(warnings), std::move(sources)));
}

std::unique_ptr<CueDisc> CueDisc::openSoundFiles(const std::string& name, const std::string& folder,
                                                 const std::vector<std::string>& files, std::string& error,
                                                 const SoundFileOpener& openSoundFile)
{
    if (files.empty() || files.size() > static_cast<std::size_t>(cd::maxTracks)) {
        error = name + ": " + std::to_string(files.size()) + " sound files; a disc has 1 to 99 tracks, one a file";
        return nullptr;
    }
    // The sheet a ripper would write: one track a file, from its start.
    CueSheet sheet;
    // The track number doubles as the line number, while CueFile's last field and CueIndex's first
    // are indexes from 0. The type `wave` only sends the file to `openSoundFile`, which is not
    // told the type, so files of other formats pass through here too.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        sheet.files.push_back(CueFile{files[i], CueFileType::wave, number, static_cast<int>(i)});
        CueTrack track;
        track.number = number;
        track.sectorBytes = cd::bytesPerSector;
        track.mode = "AUDIO";
        track.line = number;
        track.index01 = CueIndex{static_cast<int>(i), 0, number};
        sheet.tracks.push_back(std::move(track));
    }
    // There is no sheet to point into, so the line number is dropped from messages.
    const auto at = [&](int) { return name + ": "; };
    std::vector<std::string> warnings;
    std::vector<Source> sources;
    if (!openFiles(folder, sheet, at, openSoundFile, sources, warnings, error)) return nullptr;

    // Every file is a track of at least one sector, and the last ends where
    // a CD can still address it.
    std::int64_t end = 0;
    // layOutCueSheet would refuse both of these cases as well, but with the line number of a sheet
    // that does not exist; checking here names the file instead.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (sources[i].bytes == 0) {
            error = at(0) + cueQuoted(files[i]) + " holds no sound";
            return nullptr;
        }
        // Rounds up to whole sectors: 2356 bytes take 2 sectors of 2352. With no gaps, the running
        // sum is also where the next track starts, so the last sector of this one is `end - 1`.
        end += (sources[i].bytes + cd::bytesPerSector - 1) / cd::bytesPerSector;
        if (end - 1 > cd::lastAddressableFrame) {
            error = at(0) + cueQuoted(files[i]) + " ends at " + cd::msfText(end) +
                    ", past the longest disc a CD can address (" + cd::msfText(cd::lastAddressableFrame) + ")";
            return nullptr;
        }
    }
    auto layout = layOutCueSheet(name, sheet, lengthsOf(sources), error);
    if (!layout) return nullptr;
    // Must come before the sources are moved into the disc below.
    DiscInfo info = infoFromTags(sources);
    return std::unique_ptr<CueDisc>(
        new CueDisc(name, std::move(*layout), std::move(info), std::move(warnings), std::move(sources)));
}

// Adds one source per FILE entry, in sheet order, and stops at the first fault. The sources and
// warnings gathered up to then stay in the vectors, and both callers drop them.
bool CueDisc::openFiles(const std::string& sheetFolder, const CueSheet& sheet, const Where& at,
                        const SoundFileOpener& openSoundFile, std::vector<Source>& sources,
                        std::vector<std::string>& warnings, std::string& error)
{
    const std::filesystem::path folder(sheetFolder);
    for (const CueFile& entry : sheet.files) {
        const auto refuse = [&](const std::string& what) {
            error = at(entry.line) + what;
            return false;
        };
        const std::filesystem::path name(entry.name);
        std::string path = (name.is_absolute() ? name : folder / name).string();
        if (const std::string found = lookUp(folder, entry.name); !found.empty()) {
            warnings.push_back(at(entry.line) + cueQuoted(entry.name) + " is not there as written; playing " +
                               cueQuoted(found));
            path = found;
        }
        Source source;
        source.type = entry.type;
        std::string why;
        // `source.bytes` receives the file's size here. That is final for raw files, but is
        // replaced further down for sound files.
        Descriptor file = openRegularFile(path, source.bytes, why);
        if (!file.valid()) return refuse("cannot open " + cueQuoted(entry.name) + ": " + why);
        if (isSoundFile(entry.type)) {
            source.sound = openSoundFile(std::move(file), why);
            if (!source.sound) return refuse("cannot read " + cueQuoted(entry.name) + ": " + why);
            if (source.sound->sampleRate() != cd::sampleRate) {
                return refuse(cueQuoted(entry.name) + " is " + std::to_string(source.sound->sampleRate()) +
                              " Hz; a sound file must be 44100 Hz");
            }
            if (source.sound->channels() != 1 && source.sound->channels() != 2) {
                return refuse(cueQuoted(entry.name) + " has " + std::to_string(source.sound->channels()) +
                              " channels; a sound file must have 1 or 2");
            }
            // The upper bound also keeps the multiplication by 4 below, and the sums of sectors in
            // the layout, far from overflowing.
            if (source.sound->frames() < 0 || source.sound->frames() > longestSound) {
                return refuse(cueQuoted(entry.name) + " does not tell its length");
            }
            // Four bytes a frame even for mono, which is played on both channels: one second is
            // 44100 frames, 176400 bytes or 75 sectors.
            source.bytes = source.sound->frames() * 4;
        } else {
            source.file = std::move(file);
        }
        sources.push_back(std::move(source));
    }
    return true;
}

std::vector<std::int64_t> CueDisc::lengthsOf(const std::vector<Source>& sources)
{
    std::vector<std::int64_t> lengths;
    for (const Source& source : sources) lengths.push_back(source.bytes);
    return lengths;
}

// The tracks' titles and artists from their files; the disc's album and
// artist where every file that has one agrees.
DiscInfo CueDisc::infoFromTags(const std::vector<Source>& sources)
{
    // The encoding is judged for each tag by itself, so the files of one disc may differ in
    // theirs.
    const auto text = [](const std::string& tag) { return printableLine(toUtf8(tag, likelyEncoding(tag))); };
    DiscInfo info;
    std::optional<std::string> album;
    std::optional<std::string> artist;
    // `shared` has three states: unset until a value is seen, that value while all agree, and
    // empty after a conflict. Empty is final, because any later value differs from it: "A", "B",
    // "A" ends empty, while "A", "", "A" gives "A".
    const auto agreed = [](std::optional<std::string>& shared, const std::string& value) {
        if (value.empty()) return;
        if (!shared) {
            shared = value;
        } else if (*shared != value) {
            shared = std::string();
        }
    };
    // Needs a decoder in every source, so it only suits a disc made purely of sound files, as
    // openSoundFiles makes.
    for (const Source& source : sources) {
        const SoundFile::Tags tags = source.sound->tags();
        TrackInfo track;
        track.title = text(tags.title);
        track.performer = text(tags.artist);
        agreed(album, text(tags.album));
        agreed(artist, track.performer);
        info.tracks.push_back(std::move(track));
    }
    info.title = album.value_or("");
    info.performer = artist.value_or("");
    return info;
}

ReadResult CueDisc::read(std::int64_t first, int count, std::span<std::byte> out)
{
    // Gaps and data tracks have no extent, so this is what makes them read as zeros, without being
    // reported as unreadable.
    std::fill(out.begin(), out.end(), std::byte{0});
    ReadResult result;
    // Comparing with `leadOut() - count` avoids adding to a `first` that could be huge. The test
    // for a negative count has to come before the cast to an unsigned size.
    if (first < 0 || count < 0 || first > layout_.toc.leadOut() - count ||
        out.size() < static_cast<std::size_t>(count) * cd::bytesPerSector) {
        result.add(first, count, false);
        return result;
    }
    const std::int64_t end = first + count;
    const auto& audio = layout_.audio;
    // Finds the first extent that starts after `first`, then steps back to the one that may
    // contain it. With extents at 0 and 1000, sector 900 finds the second and steps back to the
    // first. This relies on rising `discStart`, the order in which the layout emits them.
    auto extent = std::upper_bound(audio.begin(), audio.end(), first,
                                   [](std::int64_t sector, const CueExtent& e) { return sector < e.discStart; });
    if (extent != audio.begin()) --extent;
    for (; extent != audio.end() && extent->discStart < end; ++extent) {
        const std::int64_t from = std::max(first, extent->discStart);
        const std::int64_t to = std::min(end, extent->discStart + extent->sectors);
        // The extent stepped back to may end before `first`, when the read begins in a gap or a
        // data track.
        if (from >= to) continue;
        const auto part = out.subspan(static_cast<std::size_t>(from - first) * cd::bytesPerSector,
                                      static_cast<std::size_t>(to - from) * cd::bytesPerSector);
        // For an extent at disc sector 100 and file byte 4704, a read from sector 103 starts at
        // 4704 + 3 * 2352 = 11760.
        const std::int64_t fileByte = extent->fileByte + (from - extent->discStart) * cd::bytesPerSector;
        const std::size_t good = readAudio(sources_[static_cast<std::size_t>(extent->file)], fileByte, part);
        // Rounds down, so a sector that came only in part counts as unreadable: 5000 good bytes
        // from sector 100 put the failure at 102. The loop goes on, as later extents may still be
        // readable.
        const std::int64_t failedAt = from + static_cast<std::int64_t>(good / cd::bytesPerSector);
        if (good < part.size()) result.add(failedAt, to - failedAt, false);
    }
    return result;
}

// Reads the audio at `fileByte` into `out` (already silent). Past the file's
// end, and in an incomplete last stereo sample, it stays silent. Returns how
// many bytes from the start of `out` hold what the layout puts there: all of
// them unless a read or a decoding failed.
std::size_t CueDisc::readAudio(Source& source, std::int64_t fileByte, std::span<std::byte> out)
{
    // A source of 10002 bytes read from byte 9408 has 594 left, cut to 592 whole-sample bytes.
    // Starting at or past the end leaves 0, which is a success and not a failure.
    const std::int64_t present =
        std::clamp<std::int64_t>(source.bytes - fileByte, 0, static_cast<std::int64_t>(out.size()));
    const auto bytes = static_cast<std::size_t>(present / 4 * 4);
    if (bytes == 0) return out.size();

    if (!isSoundFile(source.type)) {
        // A file that got shorter, or a failed read: silence from the first
        // stereo sample that did not come on.
        const std::size_t got = readAt(source.file.get(), fileByte, out.first(bytes)) / 4 * 4;
        // Also clears up to three bytes of a stereo sample that arrived incomplete.
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::byte{0});
        if (source.type == CueFileType::motorola) {
            // The output is little-endian, so big-endian samples have their two bytes swapped.
            for (std::size_t i = 0; i + 1 < got; i += 2) std::swap(out[i], out[i + 1]);
        }
        return got == bytes ? out.size() : got;
    }

    const int channels = source.sound->channels();
    const std::int64_t frames = static_cast<std::int64_t>(bytes) / 4;
    // The scratch buffer belongs to the disc and is reused by each call, so two reads of one disc
    // must not overlap in time.
    samples_.resize(static_cast<std::size_t>(frames * channels));
    // For a sound file, `fileByte` counts decoded stereo bytes and is no offset into the file;
    // divided by 4 it is the frame to start from. A negative result is treated as no frames.
    const std::int64_t got = std::max<std::int64_t>(source.sound->read(fileByte / 4, frames, samples_.data()), 0);
    for (std::int64_t i = 0; i < std::min(got, frames); ++i) {
        const std::int16_t* frame = samples_.data() + i * channels;
        cd::putSample(out, static_cast<std::size_t>(i) * 2, frame[0]);
        // `channels - 1` is 1 for stereo and 0 for mono, which puts the single channel on both
        // sides. openFiles has let only these two counts through.
        cd::putSample(out, static_cast<std::size_t>(i) * 2 + 1, frame[channels - 1]);
    }
    // A short decode leaves the rest silent and reports only what came: 1000 of 1176 frames return
    // 4000 bytes, so read() marks the second sector as failed.
    return got >= frames ? out.size() : static_cast<std::size_t>(got) * 4;
}

} // namespace spindl
