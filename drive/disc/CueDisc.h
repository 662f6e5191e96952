#pragma once

#include "drive/disc/CueLayout.h"
#include "drive/disc/DiscImage.h"
#include "drive/disc/SoundFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spindl {

// Reads the sheet at `path` (at most 1 MiB; opened once, without blocking,
// as openRegularFile does) and parses it. nullopt with `error` set to one
// line on a fault: "PATH: what is wrong" when it cannot be read,
// parseCueSheet's line otherwise.
std::optional<CueSheet> readCueSheet(const std::string& path, std::string& error);

// A disc image described by a CUE sheet: its FILE entries of type BINARY
// (raw sectors, little-endian audio), MOTOROLA (the same, big-endian) and
// WAVE, FLAC, AIFF or MP3 (a sound file of 44.1 kHz, mono or stereo, in any
// format the sound file module reads; mono is heard on both channels). How
// the sheet's tracks and gaps land on the disc: layOutCueSheet.
//
// A BINARY or MOTOROLA file whose size is not a whole number of sectors, as
// rips often are, keeps its short last sector: the missing part (and any
// incomplete stereo sample) reads as silence. The same holds for a sound file
// whose frames do not fill its last sector. A folder of sound files is such
// a disc too, with the sheet a ripper would write for it (openSoundFiles).
class CueDisc final : public DiscImage {
public:
    // Reads the sheet at `sheetPath` (readCueSheet) and opens the disc it
    // describes (below).
    static std::unique_ptr<CueDisc> open(const std::string& sheetPath, std::string& error,
                                         const SoundFileOpener& openSoundFile = openSoundFileThroughModule);

    // Opens every file the parsed `sheet` names (a relative name from the
    // folder of `sheetPath`; a name not there as written is looked for with
    // its backslashes as folder separators, then without regard to letter
    // case), checks each file's length against its indexes and lays out the
    // disc. Each file is opened once, without blocking, and taken only when
    // it is a regular file (openRegularFile): a FIFO, a device or a socket,
    // even one put in a file's place after the sheet was read, is refused at
    // once. Sound files are read through `openSoundFile` from that one
    // descriptor; it is called only when the sheet has one.
    //
    // Null on a fault, with `error` set to one line "PATH:LINE: what is
    // wrong": PATH the sheet's path, LINE the sheet line at fault (for a
    // problem with a file, the line of its FILE entry).
    static std::unique_ptr<CueDisc> open(const std::string& sheetPath, const CueSheet& sheet, std::string& error,
                                         const SoundFileOpener& openSoundFile = openSoundFileThroughModule);

    // A disc of sound files without a sheet, such as a folder of them: one
    // track a file, in the order given, each from its start to its end, with
    // no gaps. `files` are names within `folder`; `name` names the disc in
    // messages and name(). Its titles come from the files' tags: a track's
    // title and artist from its file, the disc's album and artist where
    // every file that has one agrees. Each file must be as a sheet's sound
    // file must be, and hold some sound. Null on a fault, with `error` set to
    // one line "NAME: what is wrong" naming the file at fault.
    static std::unique_ptr<CueDisc> openSoundFiles(const std::string& name, const std::string& folder,
                                                   const std::vector<std::string>& files, std::string& error,
                                                   const SoundFileOpener& openSoundFile = openSoundFileThroughModule);

    ~CueDisc() override;
    CueDisc(const CueDisc&) = delete;
    CueDisc& operator=(const CueDisc&) = delete;

    const DiscToc& toc() const override { return layout_.toc; }
    // The sheet's TITLE, PERFORMER, SONGWRITER, CATALOG and ISRC entries,
    // or the sound files' tags.
    DiscInfo info() const override { return info_; }
    // What the sheet had that was skipped or mended, as "PATH:LINE: what"
    // lines for the user: unknown keywords, a first track above 01, a file
    // found only by its backslashes or another letter case.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // As DiscImage::read. A file that cannot be read where the layout puts
    // sound gives silence there, from the first sector it failed in to the
    // end of that file's part of the read; a call outside the contract (a
    // range past the lead-out, `out` too small) reads nothing and all of it
    // is unreadable.
    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override;

    // The sheet's path, or the name the sound files were opened under.
    std::string name() const override { return path_; }

private:
    struct Source;
    // How a fault or a warning about the sheet line LINE begins: "PATH:LINE: ".
    using Where = std::function<std::string(int line)>;

    CueDisc(std::string path, CueLayout layout, DiscInfo info, std::vector<std::string> warnings,
            std::vector<Source> sources);
    static bool openFiles(const std::string& sheetFolder, const CueSheet& sheet, const Where& at,
                          const SoundFileOpener& openSoundFile, std::vector<Source>& sources,
                          std::vector<std::string>& warnings, std::string& error);
    static std::vector<std::int64_t> lengthsOf(const std::vector<Source>& sources);
    static DiscInfo infoFromTags(const std::vector<Source>& sources);
    std::size_t readAudio(Source& source, std::int64_t fileByte, std::span<std::byte> out);

    std::string path_;
    CueLayout layout_;
    DiscInfo info_;
    std::vector<std::string> warnings_;
    std::vector<Source> sources_;       // one for each FILE entry
    std::vector<std::int16_t> samples_; // scratch for sound file reads
};

} // namespace spindl
