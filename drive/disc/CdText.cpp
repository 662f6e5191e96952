#include "drive/disc/CdText.h"

#include "drive/disc/TextDecoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>

namespace spindl {
namespace {

constexpr std::size_t packSize = 18;
constexpr std::size_t textSize = 12;
constexpr int maxTrack = 99;

// The pack types this decoder reads.
constexpr std::uint8_t titlePack = 0x80;
constexpr std::uint8_t performerPack = 0x81;
constexpr std::uint8_t songwriterPack = 0x82;
constexpr std::uint8_t codePack = 0x8E; // UPC/EAN for the disc, ISRCs for the tracks
constexpr std::uint8_t sizePack = 0x8F; // the block's character set, among other things

// The character sets a block may be in that one byte a character holds.
constexpr std::uint8_t latin1 = 0x00;
constexpr std::uint8_t ascii = 0x01;

struct Pack {
    std::uint8_t type = 0;
    int track = 0; // the track of the first string that begins or goes on here
    int block = 0; // 0 to 7: one block per language
    bool doubleByte = false;
    int position = 0; // characters of that first string in the packs before (15: 15 or more)
    std::span<const std::uint8_t> text;
};

std::optional<Pack> readPack(std::span<const std::uint8_t> bytes)
{
    const auto crc = static_cast<std::uint16_t>((bytes[16] << 8) | bytes[17]);
    if (cdTextCrc(bytes.first(16)) != crc) return std::nullopt;
    Pack pack;
    pack.type = bytes[0];
    if (pack.type < 0x80 || pack.type > 0x8F || (bytes[1] & 0x80) != 0) // an extension pack is not text
        return std::nullopt;
    pack.track = bytes[1] & 0x7F;
    pack.doubleByte = (bytes[3] & 0x80) != 0;
    pack.block = (bytes[3] >> 4) & 0x07;
    pack.position = bytes[3] & 0x0F;
    pack.text = bytes.subspan(4, textSize);
    return pack;
}

// The field of `type` for `track` (0: the disc), or null.
std::string* fieldOf(DiscInfo& text, std::uint8_t type, int track)
{
    if (track < 0 || track > maxTrack) return nullptr;
    if (track == 0) {
        switch (type) {
        case titlePack: return &text.title;
        case performerPack: return &text.performer;
        case songwriterPack: return &text.songwriter;
        case codePack: return &text.catalog;
        default: return nullptr;
        }
    }
    if (text.tracks.size() < static_cast<std::size_t>(track)) text.tracks.resize(static_cast<std::size_t>(track));
    TrackInfo& entry = text.tracks[static_cast<std::size_t>(track - 1)];
    switch (type) {
    case titlePack: return &entry.title;
    case performerPack: return &entry.performer;
    case songwriterPack: return &entry.songwriter;
    case codePack: return &entry.isrc;
    default: return nullptr;
    }
}

// Puts the strings of the packs of one type together. Each pack goes on
// with the string the one before left unfinished; where a pack is missing
// (dropped for its CRC), the strings it had a part of are lost, and the
// strings that begin after it are kept.
void readStrings(DiscInfo& text, std::uint8_t type, const std::vector<Pack>& packs)
{
    int track = -1;
    std::string part;
    bool whole = false; // `part` holds the string from its beginning
    auto finish = [&] {
        if (whole && !part.empty()) {
            // A tab alone: the same as the track before.
            std::string value = part;
            if (part == "\t") {
                const std::string* before = track > 0 ? fieldOf(text, type, track - 1) : nullptr;
                value = before ? *before : std::string();
            } else {
                value = toUtf8(part, TextEncoding::latin1);
            }
            if (std::string* field = fieldOf(text, type, track); field && !value.empty()) *field = value;
        }
        ++track;
        part.clear();
        whole = true;
    };
    for (const Pack& pack : packs) {
        if (pack.type != type) continue;
        const bool goesOn =
            whole && track == pack.track && pack.position == static_cast<int>(std::min<std::size_t>(part.size(), 15));
        if (!goesOn) {
            track = pack.track;
            part.clear();
            whole = pack.position == 0;
        }
        for (const std::uint8_t byte : pack.text) {
            if (byte == 0)
                finish();
            else
                part += static_cast<char>(byte);
        }
    }
}

} // namespace

std::uint16_t cdTextCrc(std::span<const std::uint8_t> first16)
{
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : first16) {
        crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return static_cast<std::uint16_t>(~crc);
}

DiscInfo decodeCdText(std::span<const std::uint8_t> bytes)
{
    std::vector<Pack> packs;
    for (std::size_t at = 0; at + packSize <= bytes.size(); at += packSize)
        if (const auto pack = readPack(bytes.subspan(at, packSize))) packs.push_back(*pack);

    // A block's character set, from its size information; a block without
    // one is taken for single-byte unless its packs say otherwise.
    std::array<std::optional<std::uint8_t>, 8> characterSet;
    for (const Pack& pack : packs)
        if (pack.type == sizePack && pack.track == 0) characterSet[static_cast<std::size_t>(pack.block)] = pack.text[0];
    std::optional<int> chosen;
    for (int block = 0; block < 8 && !chosen; ++block) {
        const auto set = characterSet[static_cast<std::size_t>(block)];
        if (set && *set != latin1 && *set != ascii) continue;
        const bool present = std::any_of(packs.begin(), packs.end(), [&](const Pack& p) {
            return p.block == block && !p.doubleByte && p.type != sizePack;
        });
        if (present) chosen = block;
    }
    DiscInfo text;
    if (!chosen) return text;
    std::vector<Pack> block;
    std::copy_if(packs.begin(), packs.end(), std::back_inserter(block),
                 [&](const Pack& p) { return p.block == *chosen && !p.doubleByte; });
    for (const std::uint8_t type : {titlePack, performerPack, songwriterPack, codePack}) readStrings(text, type, block);

    // As long as the last track that has something.
    while (!text.tracks.empty() && text.tracks.back() == TrackInfo{}) text.tracks.pop_back();
    return text;
}

} // namespace spindl
