#pragma once

#include "drive/disc/CdText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace spindl {

inline void PrintTo(const TrackInfo& track, std::ostream* out)
{
    *out << '{' << track.title << " | " << track.performer << " | " << track.songwriter << " | " << track.isrc << '}';
}

namespace test {

// Writes CD-Text packs as a disc carries them: the strings of one type one
// after the other, each ended by a NUL, 12 characters a pack, every pack
// naming the track of its first character and how far into that string it is.
struct PackWriter {
    std::vector<std::uint8_t> bytes;
    int sequence = 0;

    // strings[0] is the disc's, strings[n] track n's.
    void strings(std::uint8_t type, const std::vector<std::string>& strings, int block = 0, bool doubleByte = false)
    {
        struct Character {
            std::uint8_t byte;
            int track;
            std::size_t position;
        };
        std::vector<Character> characters;
        for (std::size_t track = 0; track < strings.size(); ++track) {
            for (std::size_t i = 0; i <= strings[track].size(); ++i)
                characters.push_back(
                    {i < strings[track].size() ? static_cast<std::uint8_t>(strings[track][i]) : std::uint8_t{0},
                     static_cast<int>(track), i});
        }
        for (std::size_t at = 0; at < characters.size(); at += 12) {
            std::vector<std::uint8_t> text(12, 0);
            for (std::size_t i = 0; i < 12 && at + i < characters.size(); ++i) text[i] = characters[at + i].byte;
            pack(type, characters[at].track, block, doubleByte,
                 static_cast<int>(std::min<std::size_t>(characters[at].position, 15)), text);
        }
    }

    void sizeInformation(int block, std::uint8_t characterSet)
    {
        std::vector<std::uint8_t> text(12, 0);
        text[0] = characterSet;
        pack(0x8F, 0, block, false, 0, text);
    }

    void pack(std::uint8_t type, int track, int block, bool doubleByte, int position,
              const std::vector<std::uint8_t>& text)
    {
        std::vector<std::uint8_t> pack{type, static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(sequence++),
                                       static_cast<std::uint8_t>((doubleByte ? 0x80 : 0) | block << 4 | position)};
        pack.insert(pack.end(), text.begin(), text.end());
        const std::uint16_t crc = cdTextCrc(pack);
        pack.push_back(static_cast<std::uint8_t>(crc >> 8));
        pack.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        bytes.insert(bytes.end(), pack.begin(), pack.end());
    }

    int packs() const { return static_cast<int>(bytes.size() / 18); }
    void spoil(int pack) { bytes[static_cast<std::size_t>(pack) * 18 + 7] ^= 0x20; }
};

} // namespace test
} // namespace spindl
