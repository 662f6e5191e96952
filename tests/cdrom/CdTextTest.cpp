/*
 * Feeds decodeCdText() byte streams built with PackWriter and compares the DiscInfo that comes
 * out. Index 0 of a string list is the disc's and index n track n's, so track n is found at
 * tracks[n - 1]. PackWriter gives each pack a matching checksum, so damage has to be done to the
 * bytes afterwards.
 */
#include "drive/disc/CdText.h"
#include "tests/cdrom/CdTextPacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace spindl {
namespace {

using test::PackWriter;

TEST(CdTextCrc, IsTheInvertedCcittCrc)
{
    // The plain CRC of these digits, started from zero, is 0x31C3; its complement is 0xCE3C.
    const std::string check = "123456789";
    EXPECT_EQ(cdTextCrc(std::vector<std::uint8_t>(check.begin(), check.end())), 0xCE3C);
}

TEST(CdText, DecodesTheDiscsAndTheTracksTitlesPerformersSongwritersAndCodes)
{
    PackWriter disc;
    // The long title starts inside the second pack, and the packs that continue it begin 3, 15 and
    // 27 characters in. PackWriter writes 27 as 15, the most its four bits hold, so a position of
    // 15 cannot be read as an exact offset.
    disc.strings(0x80, {"Fr\xE9quences", "Ouverture", "A title longer than fifteen characters", "Coda"});
    disc.strings(0x81, {"L'Orchestre", "", "Soloist"});
    disc.strings(0x82, {"", "Writer One", "Writer One", "Writer Two"});
    disc.strings(0x8E, {"0724384960650", "GBAYE0000001", "GBAYE0000002", "GBAYE0000003"});
    disc.sizeInformation(0, 0x00);

    DiscInfo expected;
    expected.title = "Fr\xC3\xA9quences"; // Latin-1 comes out as UTF-8
    expected.performer = "L'Orchestre";
    expected.catalog = "0724384960650";
    expected.tracks = {
        {"Ouverture", "", "Writer One", "GBAYE0000001"},
        {"A title longer than fifteen characters", "Soloist", "Writer One", "GBAYE0000002"},
        {"Coda", "", "Writer Two", "GBAYE0000003"},
    };
    EXPECT_EQ(decodeCdText(disc.bytes), expected);
}

TEST(CdText, APackWithABadCrcIsDroppedWithTheStringsItHadAPartOf)
{
    // Titles of 11 characters and their NULs: 12 bytes, one pack each, so
    // spoiling pack n loses exactly track n's title. The long title spans
    // packs: losing its middle loses it whole, not just a piece.
    const std::vector<std::string> titles{"Disc title.", "First song.", "Second one.",
                                          "A third title spanning three packs.", "Last title."};
    struct Case {
        const char* name;
        int spoiled;
        // A lost title is an empty string while a later track still has one. Losing the last pack
        // leaves three tracks instead of four, as nothing else names track 4.
        std::vector<std::string> expected; // disc, then tracks
    } const cases[] = {
        {"the disc's", 0, {"", "First song.", "Second one.", titles[3], "Last title."}},
        {"a track's", 2, {"Disc title.", "First song.", "", titles[3], "Last title."}},
        {"the middle of a long one", 4, {"Disc title.", "First song.", "Second one.", "", "Last title."}},
        {"the last", 6, {"Disc title.", "First song.", "Second one.", titles[3]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackWriter disc;
        disc.strings(0x80, titles);
        // The pack numbers above rest on this layout: packs 0 to 2 for the disc and tracks 1 and
        // 2, 3 to 5 for track 3, 6 for track 4.
        ASSERT_EQ(disc.packs(), 7);
        disc.spoil(c.spoiled);
        const DiscInfo text = decodeCdText(disc.bytes);
        std::vector<std::string> got{text.title};
        for (const auto& track : text.tracks) got.push_back(track.title);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(CdText, ATabRepeatsTheTrackBefore)
{
    PackWriter disc;
    // Track 3's tab follows another tab, so the name has to carry through track 2.
    disc.strings(0x81, {"Band", "Singer", "\t", "\t", "Other"});
    const DiscInfo text = decodeCdText(disc.bytes);
    ASSERT_EQ(text.tracks.size(), 4u);
    EXPECT_EQ(text.tracks[1].performer, "Singer");
    EXPECT_EQ(text.tracks[2].performer, "Singer");
    EXPECT_EQ(text.tracks[3].performer, "Other");
}

TEST(CdText, ReadsTheFirstSingleByteBlockAndSkipsDoubleByteOnes)
{
    PackWriter disc;
    disc.strings(0x80, {"\x82\xA0\x82\xA2", "\x82\xA4"}, 0, true); // a double-byte block 0
    disc.sizeInformation(0, 0x80);
    // Block 1 is the one expected: block 0 is marked double-byte, and block 2 is just as readable
    // but comes later.
    disc.strings(0x80, {"Latin title", "Track one"}, 1);
    disc.sizeInformation(1, 0x00);
    disc.strings(0x80, {"Second language", "Piste un"}, 2);
    disc.sizeInformation(2, 0x00);
    const DiscInfo text = decodeCdText(disc.bytes);
    EXPECT_EQ(text.title, "Latin title");
    ASSERT_EQ(text.tracks.size(), 1u);
    EXPECT_EQ(text.tracks[0].title, "Track one");
}

TEST(CdText, RubbishGivesNothing)
{
    PackWriter full;
    full.strings(0x80, {"Title", "Track"});
    std::vector<std::uint8_t> cut(full.bytes.begin(), full.bytes.begin() + 17); // not a whole pack
    std::vector<std::uint8_t> zeros(18 * 4, 0);                                 // CRCs that do not match
    std::vector<std::uint8_t> ones(18 * 4, 0xFF);
    PackWriter highTracks; // track numbers beyond 99 are no tracks
    // pack() writes a matching checksum here, so the track number alone has to rule these strings
    // out: X would be track 120's and Y track 121's.
    highTracks.pack(0x80, 120, 0, false, 0, std::vector<std::uint8_t>{'X', 0, 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (const auto& bytes : {std::vector<std::uint8_t>{}, cut, zeros, ones, highTracks.bytes})
        EXPECT_TRUE(decodeCdText(bytes) == DiscInfo{});
}

} // namespace
} // namespace spindl
