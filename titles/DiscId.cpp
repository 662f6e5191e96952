/*
 * Turns a drive's table of contents into absolute sector addresses and derives from them the two
 * disc IDs and a text form of the table. Identification runs in one direction: discAddresses picks
 * the tracks that count and fixes the lead-out, and both ID functions work on that result alone,
 * so a change there alters both IDs. The functions share no state and give the same result for the
 * same table.
 */
#include "titles/DiscId.h"

#include "platform/CdTime.h"

#include <nettle/base64.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <cstdio>

namespace spindl::titles {

namespace {

// The first session's lead-out (6750), the next one's lead-in (4500) and its
// first track's pregap (150).
constexpr std::int64_t sessionGap = 11400;
// The hashed text has this many offset slots whatever the disc holds, and discAddresses takes no
// more tracks than fit in them.
constexpr int idTracks = 99;

} // namespace

// Offsets 150 and 15150 with the lead-out at 30150 give two lengths of 15000.
std::vector<std::int64_t> DiscAddresses::lengths() const
{
    std::vector<std::int64_t> lengths;
    for (std::size_t i = 0; i < offsets.size(); ++i)
        lengths.push_back((i + 1 < offsets.size() ? offsets[i + 1] : leadOut) - offsets[i]);
    return lengths;
}

std::optional<DiscAddresses> discAddresses(const DiscToc& toc)
{
    if (toc.tracks.empty()) return std::nullopt;
    // laterSession is the index of the later session's first track; 0, or an index past the table,
    // means that every track counts.
    const std::size_t count =
        toc.laterSession > 0 && toc.laterSession < toc.tracks.size() ? toc.laterSession : toc.tracks.size();
    DiscAddresses disc;
    disc.last = static_cast<int>(std::min<std::size_t>(count, idTracks));
    // Track starts are relative to the first address, so this base turns them into absolute
    // addresses with the lead-in included.
    const std::int64_t base = cd::leadInFrames + toc.firstAddress;
    for (int i = 0; i < disc.last; ++i) disc.offsets.push_back(base + toc.tracks[static_cast<std::size_t>(i)].start);
    // The table runs on without the gap between the sessions: the earlier
    // session's lead-out is where the later one's first track starts in it.
    disc.leadOut = count < toc.tracks.size() ? base + toc.tracks[count].start : base + toc.leadOut();
    return disc;
}

std::string musicBrainzDiscId(const DiscAddresses& disc)
{
    char field[16];
    std::string text;
    std::snprintf(field, sizeof field, "%02X%02X", static_cast<unsigned>(disc.first), static_cast<unsigned>(disc.last));
    text += field;
    // The mask keeps 32 bits, so each value takes exactly eight digits and the later fields stay
    // in their places.
    const auto hex8 = [&](std::int64_t value) {
        std::snprintf(field, sizeof field, "%08X", static_cast<unsigned>(value & 0xFFFFFFFF));
        text += field;
    };
    // The lead-out goes before the offsets; the hash depends on that order. The finished text is 4
    // + 100 * 8 = 804 characters long.
    hex8(disc.leadOut);
    for (int track = 0; track < idTracks; ++track)
        hex8(static_cast<std::size_t>(track) < disc.offsets.size() ? disc.offsets[static_cast<std::size_t>(track)] : 0);

    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);

    // 20 digest bytes encode to 28 characters. The raw encoder writes no terminator, so the string
    // below is built with an explicit length.
    char encoded[BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE) + 1] = {};
    base64_encode_raw(encoded, sizeof digest, digest);
    std::string id(encoded, BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE));
    for (char& c : id) {
        if (c == '+')
            c = '.';
        else if (c == '/')
            c = '_';
        else if (c == '=')
            c = '-';
    }
    return id;
}

// Offsets 150 and 15150 start at seconds 2 and 202, with digit sums 2 and 4; a lead-out at 30150
// is second 402, so 400 seconds play. Sum 06, time 0190 and count 02 make "06019002".
std::string cddbDiscId(const DiscAddresses& disc)
{
    const auto digitSum = [](std::int64_t value) {
        std::int64_t sum = 0;
        for (; value > 0; value /= 10) sum += value % 10;
        return sum;
    };
    std::int64_t n = 0;
    for (const std::int64_t offset : disc.offsets) n += digitSum(offset / cd::framesPerSecond);
    const std::int64_t first = disc.offsets.empty() ? 0 : disc.offsets.front() / cd::framesPerSecond;
    // Both ends are cut to whole seconds before subtracting: from 224 to 300 this gives 4 - 2 = 2,
    // where dividing the difference of 76 would give 1.
    const std::int64_t seconds = disc.leadOut / cd::framesPerSecond - first;
    const std::uint32_t id = (static_cast<std::uint32_t>(n % 255) << 24) |
                             (static_cast<std::uint32_t>(seconds & 0xFFFF) << 8) |
                             static_cast<std::uint32_t>(disc.offsets.size() & 0xFF);
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(id));
    return text;
}

// For the same two tracks and '+' this gives "1+2+30150+150+15150".
std::string tocText(const DiscAddresses& disc, char separator)
{
    std::string text =
        std::to_string(disc.first) + separator + std::to_string(disc.last) + separator + std::to_string(disc.leadOut);
    for (const std::int64_t offset : disc.offsets) text += separator + std::to_string(offset);
    return text;
}

std::optional<DiscIdentity> identify(const DiscToc& toc)
{
    auto addresses = discAddresses(toc);
    if (!addresses) return std::nullopt;
    DiscIdentity identity{*addresses, musicBrainzDiscId(*addresses), cddbDiscId(*addresses)};
    return identity;
}

} // namespace spindl::titles
