/*
 * Checks disc ids and the printed table of contents against fixed values, then checks that cue
 * sheets lead to the same ones. A sheet's text passes through parseCueSheet, layOutCueSheet and
 * readableToc in tocOfSheet, and identify turns the resulting table into addresses and both ids.
 * Addresses here start at 150, two seconds of 75 sectors, while a DiscToc counts from 0, so the
 * two differ by 150 throughout.
 */
#include "titles/DiscId.h"

#include "drive/disc/CueLayout.h"
#include "drive/disc/CueSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl::titles {
namespace {

// The services' own check: 22 tracks.
const DiscAddresses checkDisc{1, 22, 303602, {150,    9700,   25887,  39297,  53795,  63735,  77517,  94877,
                                              107270, 123552, 135522, 148422, 161197, 174790, 192022, 205545,
                                              218010, 228700, 239590, 255470, 266932, 288750}};

// Both ids are pinned to literal strings here, which lets the sheet cases below compute their
// expected ids with the same functions.
TEST(DiscIdTest, ComputesBothIdsAndTheTocText)
{
    EXPECT_EQ(musicBrainzDiscId(checkDisc), "xUp1F2NkfP8s8jaeFn_Av3jNEI4-");
    EXPECT_EQ(cddbDiscId(checkDisc), "370fce16");
    // The order is first track, last track, lead-out, then the offsets: the lead-out comes before
    // them although it lies last on the disc.
    EXPECT_EQ(tocText(DiscAddresses{1, 2, 30150, {150, 15150}}), "1 2 30150 150 15150");
    EXPECT_EQ(tocText(DiscAddresses{1, 2, 30150, {150, 15150}}, '+'), "1+2+30150+150+15150");
}

// The table as a drive reads a sheet: parsed, laid out over files of the
// given sizes (in sectors), read as the drive reads it.
DiscToc tocOfSheet(const std::string& text, const std::vector<std::int64_t>& fileSectors)
{
    std::string error;
    const auto sheet = parseCueSheet("disc.cue", text, error);
    // EXPECT with an early return, because gtest's ASSERT macros need a void function. The empty
    // table returned instead has no identity, so the caller's ASSERT_TRUE(identity) then ends the
    // test.
    EXPECT_TRUE(sheet) << error;
    if (!sheet) return {};
    std::vector<std::int64_t> bytes;
    for (const std::int64_t sectors : fileSectors) bytes.push_back(sectors * cd::bytesPerSector);
    const auto layout = layOutCueSheet("disc.cue", *sheet, bytes, error);
    EXPECT_TRUE(layout) << error;
    if (!layout) return {};
    return readableToc(layout->toc).value_or(DiscToc{});
}

// Turns a time into sectors, 75 to the second: m(6, 12, 30) is 372 * 75 + 30 = 27930.
constexpr std::int64_t m(int minutes, int seconds, int frames = 0)
{
    return (minutes * 60 + seconds) * 75 + frames;
}

TEST(DiscIdTest, ASheetIsCountedWhereItLaysOutTheDisc)
{
    // One disc ripped three ways: track 2 and 3 have pregaps of 2 s and
    // 2.4 s, the disc ends at 12:00.
    const DiscAddresses disc{1, 4, 150 + m(12, 0), {150, 150 + m(3, 2), 150 + m(6, 12, 30), 150 + m(9, 0)}};
    // One length in files stands for each FILE line, in the sheet's order. In the second case they
    // are 13650, 14280, 12570 and 13500 sectors, 54000 in all, which is 12:00. In the third they
    // come to 53670, and the two PREGAP lines add 150 and 180 to reach the same 54000. In the
    // Enhanced CD case the lead-out at 27000 lies 11400 before the data track at 38400, and that
    // track is left out of the count.
    struct Case {
        const char* what;
        std::string sheet;
        std::vector<std::int64_t> files;
        DiscAddresses expected;
    } const cases[] = {
        {"one image with every pregap in it",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 00 03:00:00\n    INDEX 01 03:02:00\n"
         "  TRACK 03 AUDIO\n    INDEX 00 06:10:00\n    INDEX 01 06:12:30\n"
         "  TRACK 04 AUDIO\n    INDEX 01 09:00:00\n",
         {m(12, 0)},
         disc},
        {"a file a track, each pregap appended to the file before",
         "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 03:00:00\n"
         "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n  TRACK 03 AUDIO\n    INDEX 00 03:08:00\n"
         "FILE \"03.wav\" WAVE\n    INDEX 01 00:00:00\n"
         "FILE \"04.wav\" WAVE\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n",
         {m(3, 2), m(6, 12, 30) - m(3, 2), m(9, 0) - m(6, 12, 30), m(3, 0)},
         disc},
        {"a file a track, the pregaps left out and written as PREGAP",
         "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"
         "FILE \"03.wav\" WAVE\n  TRACK 03 AUDIO\n    PREGAP 00:02:30\n    INDEX 01 00:00:00\n"
         "FILE \"04.wav\" WAVE\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n",
         {m(3, 0), m(6, 10) - m(3, 2), m(9, 0) - m(6, 12, 30), m(3, 0)},
         disc},
        {"a hidden first track: track 1's INDEX 01 after a pregap of its own",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:32:00\n"
         "  TRACK 02 AUDIO\n    INDEX 01 03:32:00\n",
         {m(6, 32)},
         DiscAddresses{1, 2, 150 + m(6, 32), {150 + m(0, 32), 150 + m(3, 32)}}},
        {"an Enhanced CD: the audio session alone, its lead-out 11 400 sectors before the data track",
         "REM SESSION 01\nFILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 01 03:00:00\nREM LEAD-OUT 06:00:00\n"
         "REM SESSION 02\n  TRACK 03 MODE1/2352\n    INDEX 01 08:32:00\n",
         {m(8, 32) + m(5, 0)},
         DiscAddresses{1, 2, 150 + m(6, 0), {150, 150 + m(3, 0)}}},
        {"a data track in the same session counts",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 01 03:00:00\n",
         {m(6, 0)},
         DiscAddresses{1, 2, 150 + m(6, 0), {150, 150 + m(3, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto identity = identify(tocOfSheet(c.sheet, c.files));
        ASSERT_TRUE(identity);
        // Compared first because a mismatch in the text shows which address moved; the ids could
        // only show that something did.
        EXPECT_EQ(tocText(identity->addresses), tocText(c.expected));
        EXPECT_EQ(identity->musicBrainz, musicBrainzDiscId(c.expected));
        EXPECT_EQ(identity->cddb, cddbDiscId(c.expected));
    }
}

TEST(DiscIdTest, TheCheckDiscReadFromItsTableOfContents)
{
    DiscToc toc;
    for (std::size_t i = 0; i < checkDisc.offsets.size(); ++i) {
        // A track ends where the next begins, the last one at the lead-out: track 1 starts at 0
        // and has 9700 - 150 = 9550 sectors, track 22 has 303602 - 288750 = 14852.
        const std::int64_t end = i + 1 < checkDisc.offsets.size() ? checkDisc.offsets[i + 1] : checkDisc.leadOut;
        toc.tracks.push_back({checkDisc.offsets[i] - 150, end - checkDisc.offsets[i]});
    }
    const auto identity = identify(toc);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->musicBrainz, "xUp1F2NkfP8s8jaeFn_Av3jNEI4-");
    EXPECT_EQ(identity->cddb, "370fce16");
    // A table without tracks has no identity, rather than an id computed from nothing.
    EXPECT_FALSE(identify(DiscToc{}));
}

} // namespace
} // namespace spindl::titles
