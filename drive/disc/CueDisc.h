#pragma once

#include "drive/disc/CueLayout.h"
#include "drive/disc/DiscImage.h"
#include "drive/disc/SoundFile.h"

#include <memory>
#include <string>
#include <vector>

namespace spindl {

// A disc image described by a CUE sheet: its FILE entries of type BINARY
// (raw sectors, little-endian audio), MOTOROLA (the same, big-endian) and
// WAVE, FLAC, AIFF or MP3 (a sound file of 44.1 kHz, mono or stereo, in any
// format the sound file module reads; mono is heard on both channels). How
// the sheet's tracks and gaps land on the disc: layOutCueSheet.
//
// A BINARY or MOTOROLA file whose size is not a whole number of sectors, as
// rips often are, keeps its short last sector: the missing part (and any
// incomplete stereo sample) reads as silence. The same holds for a sound file
// whose frames do not fill its last sector.
class CueDisc final : public DiscImage {
public:
    // Reads the sheet at `sheetPath` (at most 1 MiB), opens every file it
    // names (a relative name from the sheet's folder; a name not there as
    // written is looked for with its backslashes as folder separators, then
    // without regard to letter case), checks each file's length against its
    // indexes and lays out the disc. Sound files are opened through
    // `openSoundFile`, only when the sheet has one. Only regular files are
    // taken: a FIFO, a device or a socket, as the sheet or one of its
    // files, is refused without being opened.
    //
    // Null on a fault, with `error` set to one line "PATH:LINE: what is
    // wrong": PATH the sheet's path, LINE the sheet line at fault (for a
    // problem with a file, the line of its FILE entry). A sheet that cannot
    // be read at all gives "PATH: what is wrong".
    static std::unique_ptr<CueDisc> open(const std::string& sheetPath, std::string& error,
                                         const SoundFileOpener& openSoundFile = openSoundFileThroughModule);

    ~CueDisc() override;
    CueDisc(const CueDisc&) = delete;
    CueDisc& operator=(const CueDisc&) = delete;

    const DiscToc& toc() const override { return layout_.toc; }
    // The sheet's TITLE, PERFORMER, SONGWRITER, CATALOG and ISRC entries.
    DiscInfo info() const override { return info_; }
    // What the sheet had that was skipped or mended, as "PATH:LINE: what"
    // lines for the user: unknown keywords, a first track above 01, a file
    // found only by its backslashes or another letter case.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // As DiscImage::read. A file that cannot be read where the layout puts
    // sound gives silence there and ReadStatus::failed; so does a call
    // outside the contract (a range past the lead-out, `out` too small),
    // which reads nothing.
    ReadStatus read(std::int64_t first, int count, std::span<std::byte> out) override;

    // The sheet's path.
    std::string name() const override { return path_; }

private:
    struct Source;

    CueDisc(std::string path, CueLayout layout, DiscInfo info, std::vector<std::string> warnings,
            std::vector<Source> sources);
    bool readAudio(Source& source, std::int64_t fileByte, std::span<std::byte> out);

    std::string path_;
    CueLayout layout_;
    DiscInfo info_;
    std::vector<std::string> warnings_;
    std::vector<Source> sources_; // one for each FILE entry
    std::vector<std::int16_t> samples_; // scratch for sound file reads
};

} // namespace spindl
