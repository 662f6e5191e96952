/*
 * Checks the cue sheet parser against whole sheets given as strings, so no sheet or sound file is
 * needed on disc. Accepted sheets are flattened into one line by describe() and compared with the
 * line expected. Refused sheets are compared by their exact error text, mended ones by their list
 * of warnings, and titles and codes by the whole DiscInfo. The name "s.cue" passed to
 * parseCueSheet comes back at the front of each message, followed by the line number, so adding or
 * removing a line in a sheet changes the text expected.
 */
#include "drive/disc/CueSheet.h"
#include "platform/CdTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace std::string_literals;

// A parsed sheet in one line: "FILE name TYPE@line>first track" for each file, then for
// each track "number mode audio|data bytes [00=file:sector] 01=file:sector
// [pre=n] [post=n] [emphasis]".
std::string describe(const CueSheet& sheet)
{
    // Indexed by the numeric value of the file type, so the order here must follow the order of
    // the enumerators. A type added to the enum needs its word at the same position, or the lookup
    // prints a wrong word or reads past the array.
    static const char* types[] = {"BINARY", "MOTOROLA", "WAVE", "FLAC", "AIFF", "MP3"};
    std::string out;
    for (const CueFile& file : sheet.files) {
        // firstTrack is a position in the track list counted from 0, not the number printed in the
        // sheet: a sheet that starts with TRACK 05 still gives ">1". It is the track that the
        // file's first index belongs to, so a file that holds only INDEX 02 of track 1 gives ">1"
        // as well.
        out += "FILE " + file.name + " " + types[static_cast<int>(file.type)] + "@" + std::to_string(file.line) + ">" +
               std::to_string(file.firstTrack + 1) + "; ";
    }
    // The sector is counted from the start of the index's own file, at 75 sectors a second:
    // 00:02:00 gives 150 and 1:0:0 gives 60 * 75 = 4500. The file number in front counts from 0.
    const auto at = [](const CueIndex& index) {
        return std::to_string(index.file) + ":" + std::to_string(index.sector);
    };
    for (const CueTrack& track : sheet.tracks) {
        // The number loses its leading zero, and the mode comes out in capitals even where the
        // sheet has "cdi/2352". For data the sector size is the figure after the slash; for AUDIO
        // it is 2352.
        out += std::to_string(track.number) + " " + track.mode + (track.audio ? " audio " : " data ") +
               std::to_string(track.sectorBytes);
        // INDEX 00 is optional and must be tested before it is read. It may lie in an earlier file
        // than INDEX 01, as in "00=0:750 01=1:0", which is why both carry their own file number.
        if (track.index00) out += " 00=" + at(*track.index00);
        // No test is needed here: a track without INDEX 01 makes the parser refuse the whole
        // sheet.
        out += " 01=" + at(track.index01);
        // Zero is left out, so a gap of 00:00:00 and no gap at all look the same in the result.
        if (track.pregap != 0) out += " pre=" + std::to_string(track.pregap);
        // The longest time the tests use, 9999:59:74, comes to 9999 * 4500 + 59 * 75 + 74 =
        // 44999999 sectors.
        if (track.postgap != 0) out += " post=" + std::to_string(track.postgap);
        if (track.preEmphasis) out += " emphasis";
        // The separator follows the last track too, so an expected line must end in "; " with its
        // blank.
        out += "; ";
    }
    return out;
}

std::string tracks(int count)
{
    std::string sheet = "FILE \"a.bin\" BINARY\n";
    for (int t = 1; t <= count; ++t) {
        // The time moves on with the track number because two INDEX 01 at the same time would
        // leave the earlier track empty, which the parser refuses.
        sheet += "TRACK " + cueNumber(t) + " AUDIO\nINDEX 01 " + cd::msfText(t) + "\n";
    }
    return sheet;
}

// One sheet that must parse, with the result it must give. The fields are filled by position in
// the table, so their order matters.
struct GoodSheet {
    const char* what;
    std::string text;
    // The exact output of describe(). That function shows neither titles nor warnings, so a row
    // may use a sheet that parses with a warning, such as one whose first track is 05.
    std::string parsed;
};

TEST(CueSheetTest, ReadsGoodSheets)
{
    // Some rows rest on fine points. An unquoted file name runs up to the last word, which is the
    // type: "Side B  part 2.wav   WAVE" keeps the two blanks inside the name and drops those
    // before the type. INDEX 00 may equal the INDEX 01 after it, and also the INDEX 01 of the
    // track before, since neither leaves a track empty. INDEX 02 and above are checked but not
    // kept.
    const GoodSheet cases[] = {
        {"one track", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         "FILE a.bin BINARY@1>1; 1 AUDIO audio 2352 01=0:0; "},
        {"keywords that say nothing are skipped, in any case, with tabs, blank lines and later indexes",
         "REM GENRE Rock\nCATALOG 1234567890123\nPERFORMER \"Some One\"\nTITLE \"Some Thing\"\n"
         "CDTEXTFILE \"a.cdt\"\n\nfile \"a.bin\" binary\n  track 01 audio\n    title \"One\"\n"
         "    performer x\n    songwriter y\n    isrc ABCDE1234567\n    flags DCP PRE\n"
         "\tindex 00 00:00:00\n\tindex 01 00:02:00\n\tINDEX 02 00:03:00\n  TRACK 2 AUDIO\n    INDEX 1 1:0:0\n",
         "FILE a.bin BINARY@7>1; 1 AUDIO audio 2352 00=0:0 01=0:150 emphasis; 2 AUDIO audio 2352 01=0:4500; "},
        {"byte-order mark, CRLF, a quoted name with blanks, an unquoted one",
         "\xEF\xBB\xBF"
         "FILE \"My Disc (2001).bin\" BINARY\r\nTRACK 01 AUDIO\r\nINDEX 01 00:00:00\r\n"
         "FILE Side B  part 2.wav   WAVE\r\nTRACK 02 AUDIO\r\nINDEX 01 00:00:00\r\n",
         "FILE My Disc (2001).bin BINARY@1>1; FILE Side B  part 2.wav WAVE@4>2; 1 AUDIO audio 2352 01=0:0; "
         "2 AUDIO audio 2352 01=1:0; "},
        {"every track mode and its sector size",
         "FILE a.bin BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 MODE1/2352\nINDEX 01 00:00:01\n"
         "TRACK 03 MODE2/2048\nINDEX 01 00:00:02\nTRACK 04 MODE2/2324\nINDEX 01 00:00:03\n"
         "TRACK 05 MODE2/2336\nINDEX 01 00:00:04\nTRACK 06 MODE2/2352\nINDEX 01 00:00:05\n"
         "TRACK 07 CDI/2336\nINDEX 01 00:00:06\nTRACK 08 cdi/2352\nINDEX 01 00:00:07\n",
         "FILE a.bin BINARY@1>1; 1 MODE1/2048 data 2048 01=0:0; 2 MODE1/2352 data 2352 01=0:1; "
         "3 MODE2/2048 data 2048 01=0:2; 4 MODE2/2324 data 2324 01=0:3; 5 MODE2/2336 data 2336 01=0:4; "
         "6 MODE2/2352 data 2352 01=0:5; 7 CDI/2336 data 2336 01=0:6; 8 CDI/2352 data 2352 01=0:7; "},
        {"a pregap in the file before, the next file starting with INDEX 01, equal INDEX 00 and 01",
         "FILE \"1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:10:00\n"
         "FILE \"2.bin\" MOTOROLA\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 00 00:20:00\nINDEX 01 00:20:00\n",
         "FILE 1.wav WAVE@1>1; FILE 2.bin MOTOROLA@6>2; 1 AUDIO audio 2352 01=0:0; 2 AUDIO audio 2352 00=0:750 01=1:0; "
         "3 AUDIO audio 2352 00=1:1500 01=1:1500; "},
        {"PREGAP and POSTGAP, long times; the next track's INDEX 00 at the last INDEX 01",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nPREGAP 00:02:00\nINDEX 01 00:00:00\nPOSTGAP 00:00:10\n"
         "TRACK 02 AUDIO\nINDEX 00 00:00:00\nINDEX 01 120:00:00\nPOSTGAP 9999:59:74\n",
         "FILE a.bin BINARY@1>1; 1 AUDIO audio 2352 01=0:0 pre=150 post=10; "
         "2 AUDIO audio 2352 00=0:0 01=0:540000 post=44999999; "},
        {"a track that goes on into the next file, where only its INDEX 02 stands",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE b.bin BINARY\nINDEX 02 00:00:00\n"
         "TRACK 02 AUDIO\nINDEX 01 00:00:03\n",
         "FILE a.bin BINARY@1>1; FILE b.bin BINARY@4>1; 1 AUDIO audio 2352 01=0:0; 2 AUDIO audio 2352 01=1:3; "},
        {"the CD-Text keywords of the CDRWIN family, at disc and track level, in any case",
         "CDTEXTFILE \"a.cdt\"\nCOMPOSER \"C\"\nARRANGER \"A\"\nMESSAGE \"M\"\nDISC_ID XY12\nGENRE 1 \"Rock\"\n"
         "TOC_INFO1 1\nTOC_INFO2 2\nUPC_EAN 0123456789012\nSIZE_INFO 0,1,2\nFILE a.bin BINARY\nTRACK 01 AUDIO\n"
         "composer \"c\"\narranger a\nmessage \"m\"\nINDEX 01 00:00:00\n",
         "FILE a.bin BINARY@11>1; 1 AUDIO audio 2352 01=0:0; "},
        {"every sound file type",
         "FILE a.flac FLAC\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"b.aiff\" aiff\nTRACK 02 AUDIO\n"
         "INDEX 01 00:00:00\nFILE \"c d.mp3\" MP3\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n",
         "FILE a.flac FLAC@1>1; FILE b.aiff AIFF@4>2; FILE c d.mp3 MP3@7>3; 1 AUDIO audio 2352 01=0:0; "
         "2 AUDIO audio 2352 01=1:0; 3 AUDIO audio 2352 01=2:0; "},
        {"a first track above 01; FLAGS PRE on one track only",
         "FILE a.bin BINARY\nTRACK 05 AUDIO\nFLAGS DCP PRE\nINDEX 01 00:00:00\nTRACK 06 AUDIO\nFLAGS DCP\n"
         "INDEX 01 00:01:00\n",
         "FILE a.bin BINARY@1>1; 5 AUDIO audio 2352 01=0:0 emphasis; 6 AUDIO audio 2352 01=0:75; "},
    };
    for (const GoodSheet& c : cases) {
        std::string error;
        // The text is handed over as it is; "s.cue" serves as the name for messages.
        const auto sheet = parseCueSheet("s.cue", c.text, error);
        // ASSERT leaves the test at the first sheet refused, so the line below never dereferences
        // an empty result. The rows after it are then not run.
        ASSERT_TRUE(sheet) << c.what << ": " << error;
        EXPECT_EQ(describe(*sheet), c.parsed) << c.what;
    }

    // The largest sheet allowed, 99 tracks. Its counterpart, one track more, stands among the
    // refused sheets.
    std::string error;
    const auto full = parseCueSheet("s.cue", tracks(99), error);
    ASSERT_TRUE(full) << error;
    EXPECT_EQ(full->tracks.size(), 99u);
}

// One sheet that must be refused and the whole message it must give, including name and line.
struct BadSheet {
    // A std::string rather than a char pointer, because two rows hold a NUL byte. Those rows need
    // the `s` suffix on their literals: without it the text would end at the NUL and the row would
    // test another sheet.
    std::string text;
    std::string error;
};

TEST(CueSheetTest, RefusesBadSheetsWithTheLineAtFault)
{
    const std::string head = "FILE a.bin BINARY\nTRACK 01 AUDIO\n"; // lines 1 and 2
    // INDEX 01 stands at frame 10 rather than 0 to leave room on both sides: a following track at
    // 00:00:09 comes too early, while one at 00:00:10 leaves TRACK 01 empty.
    const std::string one = head + "INDEX 01 00:00:10\n";           // lines 1 to 3
    // The line named is not always the one where the parser notices. A track without INDEX 01 is
    // reported at its TRACK line and a file without any index at its FILE line, though both show
    // only later in the sheet. A sheet without a track names its last line: 2 for "REM nothing"
    // and a blank line, 1 for an empty text. After 99 tracks, TRACK 100 is refused for the count
    // and not as a bad number.
    const BadSheet cases[] = {
        {"", "s.cue:1: no TRACK in the sheet"},
        {"REM nothing\n\n", "s.cue:2: no TRACK in the sheet"},
        {"TRACK 01 AUDIO\n", "s.cue:1: TRACK before any FILE"},
        {"FILE a.bin BINARY\nINDEX 01 00:00:00\n", "s.cue:2: INDEX before any TRACK"},
        {"FILE a.bin BINARY\nPREGAP 00:00:01\n", "s.cue:2: PREGAP before any TRACK"},
        {"FILE \"a.ogg\" OGG\n", "s.cue:1: unknown FILE type \"OGG\" (BINARY, MOTOROLA, WAVE, FLAC, AIFF or MP3)"},
        {"FILE \"a.bin BINARY\n", "s.cue:1: FILE name without its closing quote"},
        {"FILE \"a.bin\"\n", "s.cue:1: FILE needs a name and a type: FILE \"name\" BINARY"},
        {"FILE \"a.bin\" BINARY more\n", "s.cue:1: FILE needs a name and a type: FILE \"name\" BINARY"},
        {"FILE a.bin\n", "s.cue:1: FILE needs a name and a type: FILE \"name\" BINARY"},
        {"FILE \"\" BINARY\n", "s.cue:1: FILE needs a name and a type: FILE \"name\" BINARY"},
        {"FILE a.bin BINARY\nTRACK 01 CDG\n", "s.cue:2: unknown track mode \"CDG\""},
        {"FILE a.bin BINARY\nTRACK 01\n", "s.cue:2: TRACK needs a number and a mode: TRACK 01 AUDIO"},
        {"FILE a.bin BINARY\nTRACK xx AUDIO\n", "s.cue:2: bad track number \"xx\""},
        {"FILE a.bin BINARY\nTRACK 00 AUDIO\n", "s.cue:2: bad track number \"00\""},
        {"FILE a.bin BINARY\nTRACK 100 AUDIO\n", "s.cue:2: bad track number \"100\""},
        {"FILE a.bin BINARY\nTRACK 05 AUDIO\nINDEX 01 00:00:00\nTRACK 07 AUDIO\n",
         "s.cue:4: TRACK 07 where TRACK 06 was expected"},
        {one + "TRACK 03 AUDIO\n", "s.cue:4: TRACK 03 where TRACK 02 was expected"},
        {tracks(99) + "TRACK 100 AUDIO\nINDEX 01 10:00:00\n", "s.cue:200: more than 99 tracks"},
        {head + "INDEX 01 00:60:00\n", "s.cue:3: bad time \"00:60:00\" (mm:ss:ff, seconds below 60, frames below 75)"},
        {head + "INDEX 01 00:00:75\n", "s.cue:3: bad time \"00:00:75\" (mm:ss:ff, seconds below 60, frames below 75)"},
        {head + "INDEX 01 1:2\n", "s.cue:3: bad time \"1:2\" (mm:ss:ff, seconds below 60, frames below 75)"},
        {head + "INDEX 01 10000:00:00\n",
         "s.cue:3: bad time \"10000:00:00\" (mm:ss:ff, seconds below 60, frames below 75)"},
        {head + "INDEX 01 -1:00:00\n", "s.cue:3: bad time \"-1:00:00\" (mm:ss:ff, seconds below 60, frames below 75)"},
        {head + "PREGAP 2s\n", "s.cue:3: bad time \"2s\" (mm:ss:ff, seconds below 60, frames below 75)"},
        {head + "INDEX 100 00:00:00\n", "s.cue:3: bad index number \"100\""},
        {head + "INDEX 01 00:00:00\nFILE \"a\0b.bin\" BINARY\n"s,
         "s.cue:4: a NUL byte in the line; a sheet is plain text"},
        {head + "TITLE \"x\0\"\nINDEX 01 00:00:00\n"s, "s.cue:3: a NUL byte in the line; a sheet is plain text"},
        {"REM LEAD-OUT 00:00:10\n" + one, "s.cue:1: REM LEAD-OUT before any TRACK"},
        {head + "REM LEAD-OUT 00:00:10\n", "s.cue:3: REM LEAD-OUT before any INDEX 01"},
        {head + "INDEX 00 00:00:00\nREM LEAD-OUT 00:00:10\n",
         "s.cue:4: REM LEAD-OUT between INDEX 00 and INDEX 01 of TRACK 01"},
        {one + "REM LEAD-OUT 00:00:09\n",
         "s.cue:4: REM LEAD-OUT at 00:00:09 comes before the index at 00:00:10 on line 3"},
        {one + "REM LEAD-OUT 00:00:10\n",
         "s.cue:4: REM LEAD-OUT at 00:00:10 leaves TRACK 01 empty: its INDEX 01 is at the same time"},
        {one + "REM LEAD-OUT 1:2\n", "s.cue:4: bad time \"1:2\" (mm:ss:ff, seconds below 60, frames below 75)"},
        {one + "REM LEAD-OUT\n", "s.cue:4: REM LEAD-OUT needs a time: REM LEAD-OUT 40:00:00"},
        {one + "REM LEAD-OUT 00:00:20\nTRACK 02 MODE1/2352\nINDEX 01 00:00:15\n",
         "s.cue:6: INDEX 01 at 00:00:15 comes before the lead-out at 00:00:20 on line 4"},
        {head + "INDEX 01\n", "s.cue:3: INDEX needs a number and a time: INDEX 01 00:00:00"},
        {one + "INDEX 00 00:00:00\n", "s.cue:4: INDEX 00 after INDEX 01"},
        {one + "INDEX 01 00:00:20\n", "s.cue:4: INDEX 01 after INDEX 01"},
        {head + "INDEX 00 00:00:00\nINDEX 02 00:00:01\n", "s.cue:4: INDEX 02 before INDEX 01"},
        {head + "INDEX 00 00:00:10\nINDEX 01 00:00:05\n",
         "s.cue:4: INDEX 01 at 00:00:05 comes before the index at 00:00:10 on line 3"},
        {one + "TRACK 02 AUDIO\nINDEX 01 00:00:05\n",
         "s.cue:5: INDEX 01 at 00:00:05 comes before the index at 00:00:10 on line 3"},
        {one + "TRACK 02 AUDIO\nINDEX 00 00:00:09\n",
         "s.cue:5: INDEX 00 at 00:00:09 comes before the index at 00:00:10 on line 3"},
        {one + "TRACK 02 AUDIO\nINDEX 01 00:00:10\n",
         "s.cue:5: INDEX 01 at 00:00:10 leaves TRACK 01 empty: its INDEX 01 is at the same time"},
        {head + "INDEX 00 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:01\n", "s.cue:2: TRACK 01 has no INDEX 01"},
        {head + "INDEX 00 00:00:00\n", "s.cue:2: TRACK 01 has no INDEX 01"},
        {head + "PREGAP 00:00:01\nPREGAP 00:00:01\n", "s.cue:4: second PREGAP in TRACK 01"},
        {one + "POSTGAP 00:00:01\nPOSTGAP 00:00:01\n", "s.cue:5: second POSTGAP in TRACK 01"},
        {head + "PREGAP\n", "s.cue:3: PREGAP needs a time: PREGAP 00:02:00"},
        {"FILE a.wav WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
         "s.cue:3: data TRACK 01 (MODE1/2352) in the WAVE file \"a.wav\""},
        {"FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nFILE b.wav WAVE\nINDEX 02 00:00:00\n",
         "s.cue:5: data TRACK 01 (MODE1/2352) in the WAVE file \"b.wav\""},
        {"FILE a.bin BINARY\nFILE b.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         "s.cue:1: FILE \"a.bin\" holds no INDEX"},
        {one + "FILE b.bin BINARY\n", "s.cue:4: FILE \"b.bin\" holds no INDEX"},
    };
    for (const BadSheet& c : cases) {
        std::string error;
        // EXPECT is enough here, since no result is read afterwards: a sheet accepted by mistake
        // is reported and the remaining rows still run.
        EXPECT_FALSE(parseCueSheet("s.cue", c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// `text` in UTF-16 of either byte order, with its byte-order mark.
std::string utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Works on 16-bit units, not characters. A surrogate pair is written as its two units in
    // order: U+1D11E is D834 DD1E, which gives the bytes D8 34 DD 1E in big-endian and 34 D8 1E DD
    // in little-endian. A lone surrogate passes through unchanged, which the test below relies on.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        // The braces make a string of exactly two bytes even if one is zero, as the high byte of
        // every ASCII letter is. "A" becomes 00 41 or 41 00.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Some Windows tools write sheets in UTF-16: read as the same sheet in UTF-8,
// its lines counted as in any sheet.
TEST(CueSheetTest, ReadsUtf16SheetsOfEitherByteOrder)
{
    // A title beyond Latin-1 and one beyond the 16-bit plane (a surrogate
    // pair); a lone surrogate comes out as U+FFFD.
    const std::u16string sheet = u"TITLE \"Caf\u00E9 \U0001D11E\"\r\nFILE \"B\u00E4nd.wav\" WAVE\r\n"
                                 u"TRACK 01 AUDIO\r\nTITLE \"x\xD800y\"\r\nINDEX 01 00:00:00\r\n";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string error;
        const auto parsed = parseCueSheet("s.cue", utf16(sheet, bigEndian), error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(describe(*parsed), "FILE B\xC3\xA4nd.wav WAVE@2>1; 1 AUDIO audio 2352 01=0:0; ");
        EXPECT_EQ(parsed->info.title, "Caf\xC3\xA9 \xF0\x9D\x84\x9E");
        EXPECT_EQ(parsed->info.tracks.at(0).title, "x\xEF\xBF\xBDy");

        EXPECT_FALSE(
            parseCueSheet("s.cue", utf16(u"FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 1:2\n", bigEndian), error));
        EXPECT_EQ(error, "s.cue:3: bad time \"1:2\" (mm:ss:ff, seconds below 60, frames below 75)");
        // An odd last byte is a character that cannot be read.
        const auto odd = parseCueSheet(
            "s.cue", utf16(u"FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", bigEndian) + "x", error);
        ASSERT_TRUE(odd) << error;
        EXPECT_EQ(odd->warnings, std::vector<std::string>{"s.cue:4: unknown keyword \"\xEF\xBF\xBD\", line skipped"});
    }
}

// One sheet that parses in spite of its flaws, with the warnings it must give.
struct WarnedSheet {
    const char* what;
    std::string text;
    // Compared as a whole, so their number and order count too. An empty list means that the sheet
    // must pass without a word.
    std::vector<std::string> warnings;
};

// What the parser skips or mends it says, one line each, and the sheet plays.
TEST(CueSheetTest, WarnsOfWhatItSkipsWithTheLine)
{
    const std::string one = "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:10\n"; // lines 1 to 3
    const WarnedSheet cases[] = {
        {"nothing to say", one + "REM GENRE Rock\nREM SESSION 01\n", {}},
        {"unknown keywords, control characters shown as '?'",
         one + "GARBAGE here\nA\x01"
               "B\n",
         {"s.cue:4: unknown keyword \"GARBAGE\", line skipped", "s.cue:5: unknown keyword \"A?B\", line skipped"}},
        {"a first track above 01",
         "FILE a.bin BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n",
         {"s.cue:2: the first track is TRACK 03; the tracks are counted from 1"}},
        {"codes that are not codes, and where they do not belong",
         "CATALOG 12345\nISRC USABC1234567\n" + one + "ISRC US-AB1-23-45678\nFLAGS PRE XYZ\n",
         {"s.cue:1: CATALOG needs 13 digits; \"12345\" skipped", "s.cue:2: ISRC before any TRACK, skipped",
          "s.cue:6: ISRC needs 12 characters (CCXXXYYNNNNN); \"US-AB1-23-45678\" skipped",
          "s.cue:7: unknown flag \"XYZ\", skipped"}},
        {"FLAGS before any TRACK", "FLAGS PRE\n" + one, {"s.cue:1: FLAGS before any TRACK, skipped"}},
        {"a second session without its lead-out",
         one + "REM SESSION 02\nTRACK 02 MODE1/2352\nINDEX 01 00:01:00\n",
         {"s.cue:2: no REM LEAD-OUT: TRACK 01 runs on through the gap to the next session"}},
        {"two lead-outs; one within the second session",
         one + "REM LEAD-OUT 00:00:20\nREM LEAD-OUT 00:00:30\nREM SESSION 02\nTRACK 02 MODE1/2352\nINDEX 01 00:01:00\n"
               "REM LEAD-OUT 00:02:00\n",
         {"s.cue:5: a second REM LEAD-OUT, skipped; the first is on line 4",
          "s.cue:9: REM LEAD-OUT within a later session, skipped"}},
        {"a session without a number",
         one + "REM SESSION\n",
         {"s.cue:4: REM SESSION needs a number: REM SESSION 02; line skipped"}},
    };
    for (const WarnedSheet& c : cases) {
        std::string error;
        const auto sheet = parseCueSheet("s.cue", c.text, error);
        ASSERT_TRUE(sheet) << c.what << ": " << error;
        EXPECT_EQ(sheet->warnings, c.warnings) << c.what;
    }
}

// One sheet with the titles and codes it must give, all text in UTF-8 whatever the sheet was
// written in.
struct TitledSheet {
    const char* what;
    std::string text;
    // Filled by position: title, performer, songwriter and catalog number of the disc, then for
    // each track title, performer, songwriter and ISRC. All are strings, so two swapped values
    // would still compile.
    DiscInfo info;
};

TEST(CueSheetTest, ReadsTitlesAndCodesAtDiscAndTrackLevel)
{
    // Only the outer quotes go: "The "Band" " keeps the inner pair and the blank at its end. A
    // disc's performer is not passed down to its tracks, which stay empty without a line of their
    // own. In the UTF-8 row, C2 85 is one control character and the tab another, hence two blanks
    // in "Gu  est". In the Latin-1 row, byte 80 becomes the euro sign, while 81 has no character
    // in the Windows set and becomes a blank.
    const TitledSheet cases[] = {
        {"UTF-8, quoted and not, a quote inside, the last line of each kind kept; control characters (C1 too) as "
         "blanks",
         "\xEF\xBB\xBF"
         "CATALOG 0724384960650\nPERFORMER \"Bj\xC3\xB6rk\"\nTITLE Post  (1995)\nTITLE \"Post\"\n"
         "SONGWRITER \"The \"Band\" \"\nFILE a.bin BINARY\nTRACK 01 AUDIO\nTITLE \"Army of Me\"\n"
         "isrc gbaap9500001\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nPERFORMER \"Gu\xC2\x85\test\"\nSONGWRITER W\nINDEX 01 "
         "00:01:00\n",
         {"Post",
          "Bj\xC3\xB6rk",
          "The \"Band\" ",
          "0724384960650",
          {{"Army of Me", "", "", "GBAAP9500001"}, {"", "Gu  est", "W", ""}}}},
        {"Latin-1 when the sheet is not UTF-8, Windows' characters in its control range; control characters as blanks",
         "TITLE \"Caf\xE9\tM\xFCller\"\nFILE a.bin BINARY\nTRACK 01 AUDIO\nPERFORMER \xC6ther\n"
         "TITLE \"Don\x92t \x93Stop\x94 \x80\x81\"\nINDEX 01 00:00:00\n",
         {"Caf\xC3\xA9 M\xC3\xBCller",
          "",
          "",
          "",
          {{"Don\xE2\x80\x99t \xE2\x80\x9CStop\xE2\x80\x9D \xE2\x82\xAC ", "\xC3\x86ther", "", ""}}}},
        {"no titles: one empty entry for each track",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "TRACK 02 AUDIO\nINDEX 01 00:00:01\n",
         {"", "", "", "", {{}, {}}}},
    };
    for (const TitledSheet& c : cases) {
        std::string error;
        const auto sheet = parseCueSheet("s.cue", c.text, error);
        ASSERT_TRUE(sheet) << c.what << ": " << error;
        // Compares the disc's fields and the list of tracks together, so a missing or extra track
        // entry fails as well as a wrong title.
        EXPECT_EQ(sheet->info, c.info) << c.what;
    }
}

} // namespace
} // namespace spindl
