#include "drive/disc/CueDisc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spindl {

namespace {

constexpr std::int64_t largestSheet = 1 << 20;
// Frames beyond any real sound file; a reader that does not know the length
// may say "as many as there can be".
constexpr std::int64_t longestSound = std::int64_t{1} << 40;

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

// Why `info` is not a regular file, in a few words.
std::string kindOf(const struct stat& info)
{
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    return "not a regular file";
}

// Why a regular file cannot be had at `path`, or empty when it can. A FIFO,
// a device or a socket is refused before anything opens it, so that no
// open blocks on a file that may never answer.
std::string notRegular(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "it is " + kindOf(info) + ", not a regular file";
    return {};
}

// Opens a regular file for reading and tells its size; on failure says why.
Descriptor openRegular(const std::string& path, std::int64_t& size, std::string& why)
{
    why = notRegular(path);
    if (!why.empty()) return {};
    // Non-blocking, in case the path changed to a FIFO since it was looked at.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
        why = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        why = "it is " + kindOf(info) + ", not a regular file";
        return {};
    }
    size = info.st_size;
    return file;
}

bool sameLetters(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The one entry of `folder` named `name` but for the case of its letters;
// empty when there is none, or more than one.
std::filesystem::path caseLookup(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code failed;
    std::filesystem::path found;
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        if (!sameLetters(entry->path().filename().string(), name)) continue;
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
    const auto at = [&](const std::filesystem::path& name) { return name.is_absolute() ? name : folder / name; };
    std::error_code failed;
    if (std::filesystem::exists(std::filesystem::symlink_status(at(written), failed))) return {};
    std::string slashed = written;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::filesystem::path separated(slashed);
    if (slashed != written && std::filesystem::exists(std::filesystem::symlink_status(at(separated), failed))) {
        return at(separated).string();
    }
    std::filesystem::path walked = separated.is_absolute() ? separated.root_path() : folder;
    for (const auto& part : separated.relative_path()) {
        const std::string piece = part.string();
        if (piece.empty() || piece == "." || piece == "..") {
            walked /= part;
            continue;
        }
        if (std::filesystem::exists(std::filesystem::symlink_status(walked / part, failed))) {
            walked /= part;
            continue;
        }
        walked = caseLookup(walked, piece);
        if (walked.empty()) return {};
    }
    return walked.string();
}

// Reads `out.size()` bytes from `offset`; false when the file gave fewer.
// Reads into `out` from `offset` on; returns how many bytes came before the
// file ended or a read failed.
std::size_t readUpTo(int fd, std::int64_t offset, std::span<std::byte> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool readFully(int fd, std::int64_t offset, std::span<std::byte> out)
{
    return readUpTo(fd, offset, out) == out.size();
}

void putLittleEndian(std::int16_t sample, std::byte* at)
{
    const auto bits = static_cast<std::uint16_t>(sample);
    at[0] = static_cast<std::byte>(bits & 0xFF);
    at[1] = static_cast<std::byte>(bits >> 8);
}

} // namespace

struct CueDisc::Source {
    CueFileType type = CueFileType::binary;
    Descriptor file;                  // BINARY, MOTOROLA
    std::unique_ptr<SoundFile> sound; // WAVE, FLAC, AIFF, MP3
    std::int64_t bytes = 0;           // length as 16-bit stereo bytes
};

CueDisc::CueDisc(std::string path, CueLayout layout, DiscInfo info, std::vector<std::string> warnings,
                 std::vector<Source> sources)
    : path_(std::move(path)), layout_(std::move(layout)), info_(std::move(info)), warnings_(std::move(warnings)),
      sources_(std::move(sources))
{
}

CueDisc::~CueDisc() = default;

std::unique_ptr<CueDisc> CueDisc::open(const std::string& sheetPath, std::string& error,
                                       const SoundFileOpener& openSoundFile)
{
    std::string why;
    std::int64_t sheetSize = 0;
    const Descriptor sheetFile = openRegular(sheetPath, sheetSize, why);
    if (sheetFile.get() < 0) {
        error = sheetPath + ": cannot read the sheet: " + why;
        return nullptr;
    }
    if (sheetSize > largestSheet) {
        error = sheetPath + ": too large for a CUE sheet (over 1 MiB)";
        return nullptr;
    }
    std::string text(static_cast<std::size_t>(sheetSize), '\0');
    errno = 0;
    if (!readFully(sheetFile.get(), 0, std::as_writable_bytes(std::span(text)))) {
        error = sheetPath + ": cannot read the sheet: " + (errno != 0 ? std::strerror(errno) : "it got shorter");
        return nullptr;
    }

    const auto sheet = parseCueSheet(sheetPath, text, error);
    if (!sheet) return nullptr;

    const std::filesystem::path folder = std::filesystem::path(sheetPath).parent_path();
    std::vector<std::string> warnings = sheet->warnings;
    std::vector<Source> sources;
    std::vector<std::int64_t> lengths;
    for (const CueFile& entry : sheet->files) {
        const auto refuse = [&](const std::string& what) {
            error = sheetPath + ":" + std::to_string(entry.line) + ": " + what;
            return nullptr;
        };
        const std::filesystem::path name(entry.name);
        std::string path = (name.is_absolute() ? name : folder / name).string();
        if (const std::string found = lookUp(folder, entry.name); !found.empty()) {
            warnings.push_back(sheetPath + ":" + std::to_string(entry.line) + ": " + cueQuoted(entry.name) +
                               " is not there as written; playing " + cueQuoted(found));
            path = found;
        }
        Source source;
        source.type = entry.type;
        if (isSoundFile(entry.type)) {
            // The same refusal as for a raw file, before the module opens it.
            why = notRegular(path);
            if (!why.empty()) return refuse("cannot open " + cueQuoted(entry.name) + ": " + why);
            source.sound = openSoundFile(path, why);
            if (!source.sound) return refuse("cannot read " + cueQuoted(entry.name) + ": " + why);
            if (source.sound->sampleRate() != cd::sampleRate) {
                return refuse(cueQuoted(entry.name) + " is " + std::to_string(source.sound->sampleRate()) +
                              " Hz; a sound file must be 44100 Hz");
            }
            if (source.sound->channels() != 1 && source.sound->channels() != 2) {
                return refuse(cueQuoted(entry.name) + " has " + std::to_string(source.sound->channels()) +
                              " channels; a sound file must have 1 or 2");
            }
            if (source.sound->frames() < 0 || source.sound->frames() > longestSound) {
                return refuse(cueQuoted(entry.name) + " does not tell its length");
            }
            source.bytes = source.sound->frames() * 4;
        } else {
            source.file = openRegular(path, source.bytes, why);
            if (source.file.get() < 0) return refuse("cannot open " + cueQuoted(entry.name) + ": " + why);
        }
        lengths.push_back(source.bytes);
        sources.push_back(std::move(source));
    }

    auto layout = layOutCueSheet(sheetPath, *sheet, lengths, error);
    if (!layout) return nullptr;
    return std::unique_ptr<CueDisc>(
        new CueDisc(sheetPath, std::move(*layout), sheet->info, std::move(warnings), std::move(sources)));
}

ReadStatus CueDisc::read(std::int64_t first, int count, std::span<std::byte> out)
{
    std::fill(out.begin(), out.end(), std::byte{0});
    if (first < 0 || count < 0 || first > layout_.toc.leadOut() - count ||
        out.size() < static_cast<std::size_t>(count) * cd::bytesPerSector) {
        return ReadStatus::failed;
    }
    const std::int64_t end = first + count;
    const auto& audio = layout_.audio;
    auto extent = std::upper_bound(audio.begin(), audio.end(), first,
                                   [](std::int64_t sector, const CueExtent& e) { return sector < e.discStart; });
    if (extent != audio.begin()) --extent;
    bool ok = true;
    for (; extent != audio.end() && extent->discStart < end; ++extent) {
        const std::int64_t from = std::max(first, extent->discStart);
        const std::int64_t to = std::min(end, extent->discStart + extent->sectors);
        if (from >= to) continue;
        const auto part = out.subspan(static_cast<std::size_t>(from - first) * cd::bytesPerSector,
                                      static_cast<std::size_t>(to - from) * cd::bytesPerSector);
        const std::int64_t fileByte = extent->fileByte + (from - extent->discStart) * cd::bytesPerSector;
        ok = readAudio(sources_[static_cast<std::size_t>(extent->file)], fileByte, part) && ok;
    }
    return ok ? ReadStatus::ok : ReadStatus::failed;
}

// Reads the audio at `fileByte` into `out` (already silent). Past the file's
// end, and in an incomplete last stereo sample, it stays silent.
bool CueDisc::readAudio(Source& source, std::int64_t fileByte, std::span<std::byte> out)
{
    const std::int64_t present = std::clamp<std::int64_t>(source.bytes - fileByte, 0, static_cast<std::int64_t>(out.size()));
    const auto bytes = static_cast<std::size_t>(present / 4 * 4);
    if (bytes == 0) return true;

    if (!isSoundFile(source.type)) {
        // A file that got shorter, or a failed read: silence from the first
        // stereo sample that did not come on.
        const std::size_t got = readUpTo(source.file.get(), fileByte, out.first(bytes)) / 4 * 4;
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::byte{0});
        if (source.type == CueFileType::motorola) {
            for (std::size_t i = 0; i + 1 < got; i += 2) std::swap(out[i], out[i + 1]);
        }
        return got == bytes;
    }

    const int channels = source.sound->channels();
    const std::int64_t frames = static_cast<std::int64_t>(bytes) / 4;
    samples_.resize(static_cast<std::size_t>(frames * channels));
    const std::int64_t got = std::max<std::int64_t>(source.sound->read(fileByte / 4, frames, samples_.data()), 0);
    for (std::int64_t i = 0; i < std::min(got, frames); ++i) {
        const std::int16_t* frame = samples_.data() + i * channels;
        putLittleEndian(frame[0], &out[static_cast<std::size_t>(i) * 4]);
        putLittleEndian(frame[channels - 1], &out[static_cast<std::size_t>(i) * 4 + 2]);
    }
    return got >= frames;
}

} // namespace spindl
