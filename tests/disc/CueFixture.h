#pragma once

// Disc image fixtures written at test time into a fresh folder: BINARY and
// MOTOROLA files, WAV, FLAC, AIFF and MP3 files (through libsndfile; MP3
// is lossy, so only its length holds), with tags where asked, and sheets. The
// sound in them follows tests/support/DiscPattern.h: each audio stretch of a
// file is written with the pattern of the disc sectors the sheet should put
// it on, so that a correct reader gives the pattern of sector n at sector n.
// Everything that must never be heard (the sectors of data tracks, sound
// before track 1) is filler, a loud constant.

#include "platform/DiscInfo.h"
#include "tests/support/DiscPattern.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace spindl {

// For gtest's messages.
inline void PrintTo(const DiscInfo& info, std::ostream* out)
{
    *out << "{\"" << info.title << "\", \"" << info.performer << "\", \"" << info.songwriter << "\", \"" << info.catalog
         << "\", {";
    for (const TrackInfo& track : info.tracks) {
        *out << "{\"" << track.title << "\", \"" << track.performer << "\", \"" << track.songwriter << "\", \""
             << track.isrc << "\"}";
    }
    *out << "}}";
}

} // namespace spindl

namespace spindl::test {

inline constexpr std::int16_t filler = 0x5A5A;

// A stretch of a fixture file.
struct Piece {
    std::int64_t sectors = 0;
    std::int64_t discSector = -1;         // the pattern from this disc sector on; -1: filler
    int sectorBytes = cd::bytesPerSector; // 2048 and such for data tracks
};

enum class FixtureKind { binary, motorola, wav, flac, aiff, mp3 };

struct FixtureFile {
    std::string name;
    FixtureKind kind = FixtureKind::binary;
    std::vector<Piece> pieces;
    std::int64_t trimBytes = 0; // cut from the end (a sound file: trimBytes / 4 frames)
    int rate = cd::sampleRate;  // sound files
    int channels = 2;           // sound files; mono holds the pattern's left channel
    // Sound files: their tags, where not empty.
    std::string title = {};
    std::string artist = {};
    std::string album = {};
};

// A folder of its own under the temporary directory, removed afterwards.
class CueFolder {
public:
    CueFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "spindl-cue-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "cannot make a folder for the fixtures";
        dir_ = name;
    }
    ~CueFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    CueFolder(const CueFolder&) = delete;
    CueFolder& operator=(const CueFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::string writeText(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    void write(const FixtureFile& file) const
    {
        if (file.kind == FixtureKind::binary || file.kind == FixtureKind::motorola) {
            writeBinary(file);
        } else {
            writeSound(file);
        }
    }

private:
    void writeBinary(const FixtureFile& file) const
    {
        std::string bytes;
        for (const Piece& piece : file.pieces) {
            std::string part(static_cast<std::size_t>(piece.sectors * piece.sectorBytes),
                             static_cast<char>(filler & 0xFF));
            if (piece.discSector >= 0) {
                fillPattern(piece.discSector, static_cast<int>(piece.sectors), std::as_writable_bytes(std::span(part)));
                if (file.kind == FixtureKind::motorola) {
                    for (std::size_t i = 0; i + 1 < part.size(); i += 2) std::swap(part[i], part[i + 1]);
                }
            }
            bytes += part;
        }
        bytes.resize(bytes.size() - static_cast<std::size_t>(file.trimBytes));
        writeText(file.name, bytes);
    }

    void writeSound(const FixtureFile& file) const
    {
        std::vector<std::int16_t> samples;
        for (const Piece& piece : file.pieces) {
            const std::int64_t first = piece.discSector * cd::samplesPerSector;
            for (std::int64_t i = 0; i < piece.sectors * cd::samplesPerSector; ++i) {
                const std::int64_t s = first + i;
                const bool heard = piece.discSector >= 0;
                samples.push_back(heard ? patternLeft(s) : filler);
                if (file.channels >= 2) samples.push_back(heard ? patternRight(s) : filler);
                for (int extra = 2; extra < file.channels; ++extra) samples.push_back(0);
            }
        }
        samples.resize(samples.size() - static_cast<std::size_t>(file.trimBytes / 4 * file.channels));

        SF_INFO info{};
        info.samplerate = file.rate;
        info.channels = file.channels;
        switch (file.kind) {
        case FixtureKind::flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
        case FixtureKind::aiff: info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16; break;
        case FixtureKind::mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
        default: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
        }
        SNDFILE* out = sf_open(path(file.name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
        for (const auto& [tag, text] : {std::pair{SF_STR_TITLE, &file.title}, std::pair{SF_STR_ARTIST, &file.artist},
                                        std::pair{SF_STR_ALBUM, &file.album}}) {
            if (!text->empty()) {
                EXPECT_EQ(sf_set_string(out, tag, text->c_str()), 0);
            }
        }
        const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(file.channels));
        EXPECT_EQ(sf_writef_short(out, samples.data(), frames), frames);
        sf_close(out);
    }

    std::filesystem::path dir_;
};

} // namespace spindl::test
