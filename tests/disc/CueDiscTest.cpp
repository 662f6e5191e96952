/*
 * Writes CUE sheets with small sound and raw files into a folder, opens them as a CueDisc and
 * checks tracks, bytes, titles, warnings and error lines. The files carry a pattern from which a
 * stereo sample's place on the disc can be worked out, so a wrong byte tells where it came from.
 * Rows of discCases go through openDisc to expectReads, which compares the disc with bytes built
 * from the row. The refusal tests compare the whole message: the sheet's path, mostly a line
 * number, and the reason. Two checks run in a process of their own, since one could block and the
 * other depends on which libraries are loaded.
 */
#include "drive/disc/CueDisc.h"

#include "tests/disc/CueFixture.h"
#include "tests/support/ReadResults.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <vector>

namespace spindl {

// For gtest's messages.
void PrintTo(const TocTrack& track, std::ostream* out)
{
    *out << "{" << track.start << ", " << track.length << (track.audio ? "" : ", data")
         << (track.preEmphasis ? ", pre-emphasis" : "") << "}";
}

namespace {

using test::CueFolder;
using test::FixtureFile;
using test::FixtureKind;
using test::Piece;

// Disc samples [from, to) that must read as silence.
struct Silence {
    // Counted in stereo samples and not in sectors, because a file can end inside a sector. The
    // end is not included.
    std::int64_t from;
    std::int64_t to;
};

// Converts whole sectors: sectors(10, 15) silences sectors 10 to 14.
Silence sectors(std::int64_t from, std::int64_t to)
{
    return {from * cd::samplesPerSector, to * cd::samplesPerSector};
}

// In `files`, a piece {46, 0} is 46 sectors with the pattern of disc sector 0 onwards; a start of
// -1 marks sectors that do not carry it. A number after the pieces is how many bytes are cut off
// the end of the file.
struct DiscCase {
    const char* what;
    std::vector<FixtureFile> files;
    std::string sheet;
    // A track runs up to the next one's INDEX 01, gaps included. In the row with PREGAP and
    // POSTGAP, track 1 has 10 sectors from the file, 2 of its own POSTGAP and 3 of track 2's
    // PREGAP, so it is 15 long and track 2 starts at 15.
    std::vector<TocTrack> toc;
    std::vector<Silence> silence; // all else is the pattern
};

// The whole disc as it must read: the pattern, silent where the case says.
std::vector<std::byte> expectedDisc(const DiscCase& c)
{
    // Taken from the row's table and not from the opened disc, so the expected bytes do not depend
    // on the code under test. The row must have at least one track.
    const std::int64_t leadOut = c.toc.back().start + c.toc.back().length;
    std::vector<std::byte> disc(static_cast<std::size_t>(leadOut) * cd::bytesPerSector);
    test::fillPattern(0, static_cast<int>(leadOut), disc);
    for (const Silence& s : c.silence) {
        // A stereo sample takes 4 bytes, two for each channel.
        std::fill(disc.begin() + s.from * 4, disc.begin() + s.to * 4, std::byte{0});
    }
    return disc;
}

// Where two reads first differ, and what was heard there.
std::string firstDifference(std::span<const std::byte> got, std::span<const std::byte> want, std::int64_t firstSector)
{
    // Goes by whole stereo samples and stops at the first that differs. The length comes from
    // `got`, so `want` must be at least as long.
    for (std::size_t i = 0; i + 4 <= got.size(); i += 4) {
        if (std::memcmp(&got[i], &want[i], 4) == 0) continue;
        const auto word = [&](std::size_t at) {
            // Joins two bytes, the low one first. The cast makes values above 32767 negative, so
            // the bytes FF FF give -1.
            return static_cast<std::int16_t>(std::to_integer<int>(got[at]) | (std::to_integer<int>(got[at + 1]) << 8));
        };
        // Turns the place in the buffer into a place on the disc: byte 48 of a read from sector 2
        // is sample 2 * 588 + 12 = 1188.
        const std::int64_t sample = firstSector * cd::samplesPerSector + static_cast<std::int64_t>(i / 4);
        // Naming the disc sample that the wrong bytes belong to makes a shift visible: sample 1188
        // heard as 1176 means the sound came 12 samples late.
        return "sample " + std::to_string(sample) + " (sector " + std::to_string(sample / cd::samplesPerSector) +
               ") heard as disc sample " + std::to_string(test::patternSample(word(i), word(i + 2)));
    }
    return "same";
}

// Reads the whole disc at once; then on in pairs of sectors, as a player
// reads; then three sectors at every start, so that every boundary between
// extents is crossed at every offset.
void expectReads(CueDisc& disc, const DiscCase& c)
{
    const std::vector<std::byte> want = expectedDisc(c);
    std::vector<std::byte> got(want.size());
    // The length is the disc's own while the buffer has the row's. The caller compares the tables
    // first, but goes on after a difference; a disc longer than the row then fails the first read,
    // because the buffer is too small.
    const std::int64_t leadOut = disc.toc().leadOut();
    ASSERT_EQ(disc.read(0, static_cast<int>(leadOut), got), test::allRead);
    ASSERT_EQ(firstDifference(got, want, 0), "same") << c.what << ", whole disc";
    // Overwrites the good bytes of the first pass, which would otherwise hide a read that reports
    // success and writes nothing.
    std::fill(got.begin(), got.end(), std::byte{1});
    for (std::int64_t first = 0; first < leadOut; first += 2) {
        // With an odd lead-out the last read is a single sector: on a disc of 31 sectors the read
        // at 30 asks for one.
        const int count = static_cast<int>(std::min<std::int64_t>(2, leadOut - first));
        ASSERT_EQ(disc.read(first, count, std::span(got).subspan(static_cast<std::size_t>(first) * cd::bytesPerSector)),
                  test::allRead);
    }
    ASSERT_EQ(firstDifference(got, want, 0), "same") << c.what << ", in pairs";
    // Every read lands at the start of the buffer, so it is compared with the expected bytes from
    // `first` on. The last start is the lead-out less 3.
    for (std::int64_t first = 0; first + 3 <= leadOut; ++first) {
        const auto part = std::span(got).first(3 * cd::bytesPerSector);
        ASSERT_EQ(disc.read(first, 3, part), test::allRead);
        const auto wanted = std::span(want).subspan(static_cast<std::size_t>(first) * cd::bytesPerSector, part.size());
        ASSERT_EQ(firstDifference(part, wanted, first), "same") << c.what << ", from sector " << first;
    }
}

// The sound files must be there before the sheet is opened, since opening looks them up and
// measures them. Gives null and a message in `error` when the disc is refused.
std::unique_ptr<CueDisc> openDisc(const CueFolder& folder, const DiscCase& c, std::string& error)
{
    for (const FixtureFile& file : c.files) folder.write(file);
    return CueDisc::open(folder.writeText("disc.cue", c.sheet), error);
}

// Bytes in a sector of a MODE1/2048 track, which holds the user data alone. Such a sector is
// shorter in the file than an audio sector of 2352 bytes but still counts as one sector on the
// disc.
constexpr int data2048 = 2048;

// In the first row the file has 50 sectors and the disc begins at 00:00:04, so the later INDEX 01
// at 25 and 40 become sectors 21 and 36, and the end becomes 46. In the row cut by 1001 bytes the
// last sector keeps 2352 - 1001 = 1351 bytes: 337 whole stereo samples, with 3 bytes over that
// read as silence like the padding after them.
const DiscCase discCases[] = {
    {"one BINARY file with INDEX 00 pregaps; what precedes track 1's INDEX 01 is not on the disc",
     {{"disc.bin", FixtureKind::binary, {{4, -1}, {46, 0}}}},
     "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:04\n"
     "  TRACK 02 AUDIO\n    INDEX 00 00:00:20\n    INDEX 01 00:00:25\n  TRACK 03 AUDIO\n    INDEX 01 00:00:40\n",
     {{0, 21}, {21, 15}, {36, 10}},
     {}},
    {"one WAVE file for each track",
     {{"1.wav", FixtureKind::wav, {{10, 0}}},
      {"2.wav", FixtureKind::wav, {{12, 10}}},
      {"3.wav", FixtureKind::wav, {{7, 22}}}},
     "FILE \"1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"2.wav\" WAVE\nTRACK 02 AUDIO\n"
     "INDEX 01 00:00:00\nFILE \"3.wav\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n",
     {{0, 10}, {10, 12}, {22, 7}},
     {}},
    {"FLAC with a pregap; its frames end inside the last sector, which is padded",
     {{"disc.flac", FixtureKind::flac, {{30, 0}}, 100 * 4}},
     "FILE \"disc.flac\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:00:12\n"
     "INDEX 01 00:00:14\n",
     {{0, 14}, {14, 16}},
     {{30 * cd::samplesPerSector - 100, 30 * cd::samplesPerSector}}},
    {"MOTOROLA (big-endian) samples",
     {{"disc.bin", FixtureKind::motorola, {{25, 0}}}},
     "FILE \"disc.bin\" MOTOROLA\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:09\n",
     {{0, 9}, {9, 16}},
     {}},
    {"BINARY of an odd size: the short last sector is padded, the incomplete stereo sample silent",
     {{"disc.bin", FixtureKind::binary, {{20, 0}}, 1001}},
     "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:10\n",
     {{0, 10}, {10, 10}},
     {{19 * cd::samplesPerSector + (2352 - 1001) / 4, 20 * cd::samplesPerSector}}},
    {"mixed mode: data tracks of 2048 and 2352 bytes a sector among audio",
     {{"mixed.bin", FixtureKind::binary, {{10, -1, data2048}, {10, 10}, {6, -1}, {5, 26}}}},
     "FILE \"mixed.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:00:10\n"
     "INDEX 01 00:00:12\nTRACK 03 MODE2/2352\nINDEX 01 00:00:20\nTRACK 04 AUDIO\nINDEX 01 00:00:26\n",
     {{0, 12, false}, {12, 8}, {20, 6, false}, {26, 5}},
     {sectors(0, 10), sectors(20, 26)}},
    {"PREGAP and POSTGAP as silence; track 1's PREGAP is not on the disc",
     {{"gaps.bin", FixtureKind::binary, {{10, 0}, {8, 15}, {7, 23}}}},
     "FILE \"gaps.bin\" BINARY\nTRACK 01 AUDIO\nPREGAP 00:00:05\nINDEX 01 00:00:00\nPOSTGAP 00:00:02\n"
     "TRACK 02 AUDIO\nPREGAP 00:00:03\nINDEX 01 00:00:10\nTRACK 03 AUDIO\nINDEX 01 00:00:18\nPOSTGAP 00:00:04\n",
     {{0, 15}, {15, 8}, {23, 11}},
     {sectors(10, 15), sectors(30, 34)}},
    {"several files: a pregap at the end of the file before, a lead before INDEX 01 without INDEX 00",
     {{"a.wav", FixtureKind::wav, {{10, 0}}},
      {"b.wav", FixtureKind::wav, {{6, 10}}},
      {"c.bin", FixtureKind::binary, {{8, 16}}}},
     "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:00:08\n"
     "FILE \"b.wav\" WAVE\nINDEX 01 00:00:00\nFILE \"c.bin\" BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:03\n",
     {{0, 10}, {10, 9}, {19, 5}},
     {}},
    {"a track that goes on into the next file",
     {{"a.bin", FixtureKind::binary, {{6, 0}}}, {"b.bin", FixtureKind::binary, {{5, 6}}}},
     "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:04\n"
     "FILE b.bin BINARY\nINDEX 02 00:00:00\n",
     {{0, 4}, {4, 7}},
     {}},
    {"names with blanks, quoted and not; CRLF line ends and a byte-order mark",
     {{"Side A (1).bin", FixtureKind::binary, {{5, 0}}}, {"Side  B.bin", FixtureKind::binary, {{6, 5}}}},
     "\xEF\xBB\xBF"
     "FILE \"Side A (1).bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
     "FILE Side  B.bin BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n",
     {{0, 5}, {5, 6}},
     {}},
    {"FLAC and AIFF files under their own types; a first track numbered 05 is track 1",
     {{"a.flac", FixtureKind::flac, {{10, 0}}}, {"b.aiff", FixtureKind::aiff, {{12, 10}}}},
     "FILE \"a.flac\" FLAC\nTRACK 05 AUDIO\nINDEX 01 00:00:00\nFILE \"b.aiff\" AIFF\nTRACK 06 AUDIO\n"
     "INDEX 01 00:00:00\n",
     {{0, 10}, {10, 12}},
     {}},
    {"an Enhanced CD: the first session ends at its lead-out, the gap to the data track is not on the disc",
     {{"disc.bin", FixtureKind::binary, {{10, 0}, {8, 10}, {5, -1}, {6, -1}}}},
     "REM SESSION 01\nFILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
     "INDEX 01 00:00:10\nREM LEAD-OUT 00:00:18\nREM SESSION 02\nTRACK 03 MODE1/2352\nINDEX 01 00:00:23\n",
     {{0, 10}, {10, 8}, {18, 6, false}},
     {sectors(18, 24)}},
};

TEST(CueDiscTest, LaysOutAndReadsEachKindOfSheet)
{
    for (const DiscCase& c : discCases) {
        SCOPED_TRACE(c.what);
        // A new folder for every row, because names such as disc.bin occur in several and must not
        // leave files behind for the next.
        CueFolder folder;
        std::string error;
        const auto disc = openDisc(folder, c, error);
        ASSERT_TRUE(disc) << error;
        EXPECT_EQ(disc->toc().tracks, c.toc);
        EXPECT_EQ(disc->name(), folder.path("disc.cue"));
        // An ASSERT inside expectReads leaves that function alone, so the remaining rows still
        // run.
        expectReads(*disc, c);
    }
}

TEST(CueDiscTest, MonoSoundIsHeardOnBothChannels)
{
    CueFolder folder;
    // The values after the pieces are the bytes cut off, the sample rate and the number of
    // channels.
    folder.write({"mono.wav", FixtureKind::wav, {{3, 0}}, 0, cd::sampleRate, 1});
    std::string error;
    const auto disc =
        CueDisc::open(folder.writeText("m.cue", "FILE mono.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), error);
    ASSERT_TRUE(disc) << error;
    std::vector<std::byte> got(3 * cd::bytesPerSector);
    ASSERT_EQ(disc->read(0, 3, got), test::allRead);
    for (std::int64_t s = 0; s < 3 * cd::samplesPerSector; ++s) {
        // The file has one channel, and the pattern's left channel is what it carries.
        const std::int16_t sample = test::patternLeft(s);
        std::byte frame[4];
        // Writes the same sample twice, as left and as right, low byte first. Going through an
        // unsigned type keeps the sign out of the shift: -2 is FFFE and gives the bytes FE FF.
        for (int i = 0; i < 4; i += 2) {
            frame[i] = static_cast<std::byte>(static_cast<std::uint16_t>(sample) & 0xFF);
            frame[i + 1] = static_cast<std::byte>(static_cast<std::uint16_t>(sample) >> 8);
        }
        ASSERT_EQ(std::memcmp(&got[static_cast<std::size_t>(s) * 4], frame, 4), 0) << "sample " << s;
    }
}

TEST(CueDiscTest, AFileThatCannotBeReadGivesSilenceWhereItFails)
{
    CueFolder folder;
    folder.write({"disc.bin", FixtureKind::binary, {{10, 0}}});
    std::string error;
    const auto disc =
        CueDisc::open(folder.writeText("d.cue", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), error);
    ASSERT_TRUE(disc) << error;
    // Cut after the disc is open, so the layout still promises 10 sectors while the file has just
    // sectors 0 to 4.
    ASSERT_EQ(truncate(folder.path("disc.bin").c_str(), 5 * cd::bytesPerSector), 0);

    std::vector<std::byte> got(10 * cd::bytesPerSector, std::byte{1});
    // The failure is told in the result, as the first silent sector and their number, and the
    // buffer is cleared as well: the ones put in above must be gone.
    EXPECT_EQ(disc->read(6, 2, std::span(got).first(2 * cd::bytesPerSector)), test::silentAt(6, 2));
    EXPECT_TRUE(
        std::all_of(got.begin(), got.begin() + 2 * cd::bytesPerSector, [](std::byte b) { return b == std::byte{0}; }));
    // A failed read must not spoil the next: the sectors still in the file read as before.
    EXPECT_EQ(disc->read(0, 5, got), test::allRead);
    // Across the cut: what is there is read, the rest is silent from the cut on.
    std::vector<std::byte> across(4 * cd::bytesPerSector, std::byte{1});
    // Of sectors 3 to 6 the first two are there, so the silence reported starts at 5 and is 2
    // long, not the whole request.
    EXPECT_EQ(disc->read(3, 4, across), test::silentAt(5, 2));
    std::vector<std::byte> whole(5 * cd::bytesPerSector);
    ASSERT_EQ(disc->read(0, 5, whole), test::allRead);
    // Sector 3 is at the start of `across` but three sectors into `whole`, hence the different
    // offsets.
    EXPECT_TRUE(
        std::equal(across.begin(), across.begin() + 2 * cd::bytesPerSector, whole.begin() + 3 * cd::bytesPerSector));
    EXPECT_TRUE(std::all_of(across.begin() + 2 * cd::bytesPerSector, across.end(),
                            [](std::byte b) { return b == std::byte{0}; }));

    // Outside the contract: past the lead-out, or too small a buffer.
    EXPECT_EQ(disc->read(9, 2, got), test::silentAt(9, 2));
    EXPECT_EQ(disc->read(-1, 1, got), test::silentAt(-1, 1));
    // Sector 0 is still in the file and would fit into the buffer, yet the request is refused as a
    // whole and both sectors count as silent.
    EXPECT_EQ(disc->read(0, 2, std::span(got).first(cd::bytesPerSector)), test::silentAt(0, 2));
}

TEST(CueDiscTest, ReadsAnMp3File)
{
    CueFolder folder;
    folder.write({"a.mp3", FixtureKind::mp3, {{30, 0}}});
    std::string error;
    const auto disc = CueDisc::open(
        folder.writeText("m.cue",
                         "FILE a.mp3 MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:20\n"),
        error);
    ASSERT_TRUE(disc) << error;
    // Lossy, so only the length is exact; the sound is there.
    EXPECT_EQ(disc->toc().tracks, (std::vector<TocTrack>{{0, 20}, {20, 10}}));
    // Covers the whole disc, 30 sectors, so the decoder must deliver right up to the lead-out for
    // the read to succeed.
    std::vector<std::byte> got(30 * cd::bytesPerSector);
    ASSERT_EQ(disc->read(0, 30, got), test::allRead);
    // The bytes of a lossy file cannot be compared with the pattern. More than half of them being
    // non-zero, over 35280 of 70560, is enough to tell sound from silence.
    EXPECT_GT(std::count_if(got.begin(), got.end(), [](std::byte b) { return b != std::byte{0}; }),
              static_cast<std::ptrdiff_t>(got.size() / 2));
}

TEST(CueDiscTest, GivesTheSheetsTitlesAndWarnings)
{
    CueFolder folder;
    folder.write({"a.bin", FixtureKind::binary, {{20, 0}}});
    std::string error;
    const std::string sheet = folder.writeText(
        "t.cue", "TITLE \"Disc\"\nCATALOG 1234567890123\nFILE a.bin BINARY\nTRACK 02 AUDIO\nTITLE One\n"
                 "ISRC ABCDE1234567\nINDEX 01 00:00:00\nCOMPOSER X\nWHATEVER\nTRACK 03 AUDIO\nINDEX 01 00:00:10\n");
    const auto disc = CueDisc::open(sheet, error);
    ASSERT_TRUE(disc) << error;
    // The second track has no titles but still gets an empty entry, so that the entries keep step
    // with the tracks.
    EXPECT_EQ(disc->info(), (DiscInfo{"Disc", "", "", "1234567890123", {{"One", "", "", "ABCDE1234567"}, {}}}));
    // Warnings do not stop the disc from opening. They come in the order of the sheet's lines, and
    // COMPOSER, unlike WHATEVER, gives none.
    EXPECT_EQ(disc->warnings(),
              (std::vector<std::string>{sheet + ":4: the first track is TRACK 02; the tracks are counted from 1",
                                        sheet + ":9: unknown keyword \"WHATEVER\", line skipped"}));
}

// One search for a file. The three outcomes differ in what is expected: no warning, a warning that
// names the file played, or a refusal.
struct Lookup {
    const char* what;
    std::vector<std::string> onDisk; // relative to the sheet's folder
    std::string written;             // the FILE name in the sheet
    std::string found;               // the file played, "" when as written, "-" when none
};

TEST(CueDiscTest, LooksUpAFileByItsBackslashesAndThenWithoutLetterCase)
{
    // These rows need a file system that tells letter case apart; elsewhere a.bin and A.BIN would
    // be one file. With both present, neither is a better match for a.Bin, so the sheet is refused
    // instead of one being picked.
    const Lookup cases[] = {
        {"as written", {"a.bin"}, "a.bin", ""},
        {"a backslash that is part of the name", {"x\\y.bin"}, "x\\y.bin", ""},
        {"backslashes as folder separators", {"sub/deeper/a.bin"}, "sub\\deeper\\a.bin", "sub/deeper/a.bin"},
        {"another letter case", {"cdda.bin"}, "CDDA.BIN", "cdda.bin"},
        {"both, in every part", {"Disc 1/CDDA.bin"}, "disc 1\\cdda.BIN", "Disc 1/CDDA.bin"},
        {"two files that differ only in case: neither", {"a.bin", "A.BIN"}, "a.Bin", "-"},
        {"not there at all", {"a.bin"}, "b.bin", "-"},
    };
    for (const Lookup& c : cases) {
        SCOPED_TRACE(c.what);
        CueFolder folder;
        for (const std::string& name : c.onDisk) {
            // Names such as sub/deeper/a.bin need their folders first.
            std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
            folder.write({name, FixtureKind::binary, {{2, 0}}});
        }
        const std::string sheet =
            folder.writeText("s.cue", "FILE \"" + c.written + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
        std::string error;
        const auto disc = CueDisc::open(sheet, error);
        if (c.found == "-") {
            EXPECT_FALSE(disc);
            // The message keeps the name as the sheet wrote it, backslashes and letter case
            // included, and not some form tried during the search.
            EXPECT_EQ(error, sheet + ":1: cannot open " + cueQuoted(c.written) + ": No such file or directory");
            continue;
        }
        ASSERT_TRUE(disc) << error;
        // The files written here are two sectors long, so a lead-out of 2 shows that the file
        // found was really measured.
        EXPECT_EQ(disc->toc().leadOut(), 2);
        // A warning is due exactly when the file played is not the one written, and it gives both
        // names.
        const std::vector<std::string> warned =
            c.found.empty()
                ? std::vector<std::string>{}
                : std::vector<std::string>{sheet + ":1: " + cueQuoted(c.written) +
                                           " is not there as written; playing " + cueQuoted(folder.path(c.found))};
        EXPECT_EQ(disc->warnings(), warned);
    }
}

// Only regular files are disc images: anything else is refused at once,
// without an open that could wait for ever (a FIFO with no writer).
TEST(CueDiscTest, RefusesWhatIsNotARegularFileAtOnce)
{
    CueFolder folder;
    // The mode lets the owner read and write, so a refusal cannot come from missing permission.
    ASSERT_EQ(mkfifo(folder.path("fifo.cue").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(folder.path("fifo.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(folder.path("fifo.wav").c_str(), 0600), 0);
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder.path("socket.bin");
    // sun_path is a short array of fixed size. Demanding strictly less leaves room for the closing
    // zero that strcpy writes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's entry in the folder; no connection is needed for the
    // test.
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    std::string error;
    EXPECT_FALSE(CueDisc::open(folder.path("fifo.cue"), error));
    EXPECT_EQ(error, folder.path("fifo.cue") + ": cannot read the sheet: it is a FIFO, not a regular file");

    // Raw and sound file types both appear, because the wording must not depend on the type named
    // in the sheet. /dev/null is an absolute path and so is not looked for in the sheet's folder.
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {"fifo.bin BINARY", "cannot open \"fifo.bin\": it is a FIFO, not a regular file"},
        {"fifo.wav WAVE", "cannot open \"fifo.wav\": it is a FIFO, not a regular file"},
        {"socket.bin BINARY", "cannot open \"socket.bin\": it is a socket, not a regular file"},
        {"/dev/null MOTOROLA", "cannot open \"/dev/null\": it is a device, not a regular file"},
        {"/dev/null FLAC", "cannot open \"/dev/null\": it is a device, not a regular file"},
        // One wording for a missing file, whatever its type.
        {"gone.bin BINARY", "cannot open \"gone.bin\": No such file or directory"},
        {"gone.wav WAVE", "cannot open \"gone.wav\": No such file or directory"},
        {"gone.mp3 MP3", "cannot open \"gone.mp3\": No such file or directory"},
    };
    for (const auto& c : cases) {
        const std::string sheet = folder.writeText("s.cue", "FILE " + c.file + "\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
        EXPECT_FALSE(CueDisc::open(sheet, error)) << c.file;
        EXPECT_EQ(error, sheet + ":1: " + c.error);
    }
    close(listening);
}

// 0: a FIFO put in a file's place between the reading of the sheet and the
// opening of its files was refused at once, and files swapped once opened
// changed nothing (the disc reads what it opened); else which step failed.
int refuseFilesSwappedForFifos()
{
    // The default action of the alarm signal ends the process. As this runs in a child process,
    // the test program itself goes on and reports the failure.
    alarm(20); // an open or a read that blocks ends the test here
    CueFolder folder;
    folder.write({"a.wav", FixtureKind::wav, {{4, 0}}});
    folder.write({"b.bin", FixtureKind::binary, {{3, 4}}});
    const std::string sheetPath = folder.writeText(
        "s.cue",
        "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE b.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n");
    std::string error;
    // Parsing here and opening later with the parsed sheet makes a gap between the two, in which
    // the files can be swapped.
    const auto sheet = readCueSheet(sheetPath, error);
    if (!sheet) return 1;
    // Moves the file aside and puts a FIFO under its name. The original is kept with ".moved"
    // added, so anything that holds it open still reads the same data.
    const auto swapForFifo = [&](const std::string& name) {
        return std::rename(folder.path(name).c_str(), folder.path(name + ".moved").c_str()) == 0 &&
               mkfifo(folder.path(name).c_str(), 0600) == 0;
    };
    // Renaming onto an existing name replaces it, so this removes the FIFO and restores the file
    // in one step.
    const auto putBack = [&](const std::string& name) {
        return std::rename(folder.path(name + ".moved").c_str(), folder.path(name).c_str()) == 0;
    };
    for (const auto& [name, line] : {std::pair{std::string("a.wav"), 1}, std::pair{std::string("b.bin"), 4}}) {
        if (!swapForFifo(name)) return 2;
        // An opened disc is the failure here, since the name now leads to a FIFO.
        if (CueDisc::open(sheetPath, *sheet, error)) return 3;
        if (error != sheetPath + ":" + std::to_string(line) + ": cannot open \"" + name +
                         "\": it is a FIFO, not a regular file") {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 4;
        }
        // The file must be back before the next turn; otherwise a.wav would still be refused first
        // and b.bin not reached.
        if (!putBack(name)) return 5;
    }

    // The sound file swapped when it is already open but not yet read by the
    // sound file library, the raw file after the disc is open: both play as
    // they were opened.
    const SoundFileOpener swapFirst = [&](Descriptor file, std::string& why) {
        // Called with a descriptor that is already open, so changing the name at this point must
        // make no difference to the sound read through it. If the swap itself fails, the null
        // makes the opening fail, which ends in step 6.
        return swapForFifo("a.wav") ? openSoundFileThroughModule(std::move(file), why) : nullptr;
    };
    const auto disc = CueDisc::open(sheetPath, *sheet, error, swapFirst);
    if (!disc) return 6;
    // Raw files are swapped later than the sound file, after the whole disc is open, to show that
    // reads do not go back to the name.
    if (!swapForFifo("b.bin")) return 7;
    // All 7 sectors: 4 from a.wav and 3 from b.bin, so one read goes through both swapped files.
    std::vector<std::byte> got(7 * cd::bytesPerSector);
    std::vector<std::byte> want(got.size());
    test::fillPattern(0, 7, want);
    if (!disc->read(0, 7, got).clean() || got != want) return 8;
    return 0;
}

TEST(CueDiscTest, AFileSwappedForAFifoIsRefusedAtOnceAndAnOpenedOneIsReadAsOpened)
{
    // In this style gtest starts the test program anew for the child instead of carrying on from a
    // fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The function's result becomes the exit code, so a failure reports the number of the step
    // that went wrong.
    EXPECT_EXIT(std::exit(refuseFilesSwappedForFifos()), testing::ExitedWithCode(0), "");
}

TEST(CueDiscTest, RefusesAnImageLongerThanACdCanAddress)
{
    CueFolder folder;
    const std::string bin = folder.path("big.bin");
    // A temporary stream creates the empty file and closes it at once; truncate then stretches it.
    std::ofstream{bin};
    // The size is one more than a 32-bit int can hold, hence the 64-bit constant.
    ASSERT_EQ(truncate(bin.c_str(), std::int64_t{1} << 31), 0); // sparse: costs no disc space
    const std::string sheet = folder.writeText("s.cue", "FILE big.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    std::string error;
    EXPECT_FALSE(CueDisc::open(sheet, error));
    EXPECT_EQ(error, sheet + ":2: TRACK 01 ends at 202:53:71, past the longest disc a CD can address (99:59:74)");
}

// `error` begins with the colon and line number, because the path of the sheet is known only once
// the folder exists.
struct Refusal {
    const char* what;
    std::vector<FixtureFile> files;
    std::string sheet;
    std::string error; // after the sheet's path
};

TEST(CueDiscTest, RefusesBadDiscsWithOneLine)
{
    const std::string oneTrack = "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    // An index must lie before the end of its file: short.bin has sectors 0 to 19, so INDEX 01 at
    // 00:00:20 is already too late. The mixed file has 10 sectors of 2048 bytes and is reported as
    // 00:00:10 long, which shows that it was measured by the data track's sector size. Faults of a
    // file are reported at its FILE line, faults of the sheet at the line itself.
    const Refusal cases[] = {
        {"a missing file",
         {},
         "FILE \"gone.bin\" BINARY\n" + oneTrack,
         ":1: cannot open \"gone.bin\": No such file or directory"},
        {"a folder for a file",
         {},
         "FILE \".\" BINARY\n" + oneTrack,
         ":1: cannot open \".\": it is a folder, not a regular file"},
        {"48 kHz",
         {{"fast.wav", FixtureKind::wav, {{2, 0}}, 0, 48000}},
         "FILE fast.wav WAVE\n" + oneTrack,
         ":1: \"fast.wav\" is 48000 Hz; a sound file must be 44100 Hz"},
        {"three channels",
         {{"three.wav", FixtureKind::wav, {{2, 0}}, 0, cd::sampleRate, 3}},
         "REM\nFILE three.wav WAVE\n" + oneTrack,
         ":2: \"three.wav\" has 3 channels; a sound file must have 1 or 2"},
        {"no sound file",
         {{"noise.wav", FixtureKind::binary, {{2, 0}}}},
         "FILE noise.wav WAVE\n" + oneTrack,
         ":1: cannot read \"noise.wav\": Format not recognised."},
        {"a BINARY file shorter than its indexes",
         {{"short.bin", FixtureKind::binary, {{20, 0}}}},
         "FILE short.bin BINARY\n" + oneTrack + "TRACK 02 AUDIO\nINDEX 01 00:00:20\n",
         ":1: \"short.bin\" is 00:00:20 long, too short for INDEX 01 of TRACK 02 at 00:00:20"},
        {"a data track makes the sectors before it larger",
         {{"mixed.bin", FixtureKind::binary, {{10, -1, data2048}}}},
         "FILE mixed.bin BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:10\n",
         ":1: \"mixed.bin\" is 00:00:10 long, too short for INDEX 01 of TRACK 02 at 00:00:10"},
        {"a WAVE file shorter than its pregap",
         {{"a.wav", FixtureKind::wav, {{10, 0}}}, {"b.wav", FixtureKind::wav, {{5, 10}}}},
         "FILE a.wav WAVE\n" + oneTrack + "TRACK 02 AUDIO\nINDEX 00 00:00:11\nFILE b.wav WAVE\nINDEX 01 00:00:00\n",
         ":1: \"a.wav\" is 00:00:10 long, too short for INDEX 00 of TRACK 02 at 00:00:11"},
        {"a fault of the sheet itself",
         {{"a.bin", FixtureKind::binary, {{2, 0}}}},
         "FILE a.bin BINARY\n" + oneTrack + "TRACK 3 AUDIO\n",
         ":4: TRACK 03 where TRACK 02 was expected"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        CueFolder folder;
        for (const FixtureFile& file : c.files) folder.write(file);
        const std::string sheet = folder.writeText("bad.cue", c.sheet);
        std::string error;
        EXPECT_FALSE(CueDisc::open(sheet, error));
        // Comparing the whole text, not a part, also makes sure that nothing follows the first
        // complaint.
        EXPECT_EQ(error, sheet + c.error);
    }
}

TEST(CueDiscTest, RefusesSheetsThatCannotBeRead)
{
    CueFolder folder;
    std::string error;
    EXPECT_FALSE(CueDisc::open(folder.path("none.cue"), error));
    EXPECT_EQ(error, folder.path("none.cue") + ": cannot read the sheet: No such file or directory");

    // One byte more than 1 MiB, so the smallest size that must be refused. The message has no line
    // number, as the fault is not in a line.
    const std::string huge = folder.writeText("huge.cue", std::string((1 << 20) + 1, ' '));
    EXPECT_FALSE(CueDisc::open(huge, error));
    EXPECT_EQ(error, huge + ": too large for a CUE sheet (over 1 MiB)");
}

TEST(CueDiscTest, AWaveSheetWithoutTheSoundFileModuleIsRefused)
{
    CueFolder folder;
    folder.write({"a.wav", FixtureKind::wav, {{2, 0}}});
    const std::string sheet = folder.writeText("a.cue", "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    // Stands in for a failed load of the module: it gives null and the reason. CueDisc must put
    // the sheet, the line and the file's name in front of that reason and pass it on unchanged.
    const SoundFileOpener noModule = [](Descriptor, std::string& error) {
        error = "no sound file module (libspindl-sndfile.so: cannot open shared object file)";
        return std::unique_ptr<SoundFile>();
    };
    std::string error;
    EXPECT_FALSE(CueDisc::open(sheet, error, noModule));
    EXPECT_EQ(error, sheet + ":1: cannot read \"a.wav\": no sound file module (libspindl-sndfile.so: "
                             "cannot open shared object file)");
}

bool moduleLoaded()
{
    // RTLD_NOLOAD asks for a handle without loading anything, so the question does not change the
    // answer.
    void* handle = dlopen(soundFileModule.library, RTLD_LAZY | RTLD_NOLOAD);
    // A handle obtained this way counts as one more use of the library and has to be given back.
    // Whoever loaded it keeps their own.
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

// 0: the module was loaded for the WAVE sheet and not before; else which
// step went wrong.
int loadModuleOnlyForWave()
{
    CueFolder folder;
    folder.write({"a.bin", FixtureKind::binary, {{2, 0}}});
    folder.write({"a.wav", FixtureKind::wav, {{2, 0}}});
    const auto opens = [&](const std::string& name, const std::string& file) {
        std::string error;
        // The disc is a temporary and gone at the end of this expression, so the last check of the
        // function also requires the module to stay loaded after its disc is closed.
        const bool opened =
            CueDisc::open(folder.writeText(name, "FILE " + file + "\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), error) !=
            nullptr;
        // The exit code gives just the number of the step; the reason for a refused sheet goes to
        // the child's error output.
        if (!opened) std::fprintf(stderr, "%s\n", error.c_str());
        return opened;
    };
    // Has to come before any sheet is opened. It would fail if the test program itself were linked
    // with the module, and the later checks would then prove nothing.
    if (moduleLoaded()) return 1;
    if (!opens("bin.cue", "a.bin BINARY")) return 2;
    // A sheet with raw files alone must work without the module, so it must still be absent here.
    if (moduleLoaded()) return 3;
    if (!opens("wav.cue", "a.wav WAVE")) return 4;
    return moduleLoaded() ? 0 : 5;
}

TEST(CueDiscTest, LoadsTheSoundFileModuleOnlyForAWaveSheet)
{
    // A fresh process, whatever other tests of this binary loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Success is exit code 0, which the function gives only if the module was absent twice and
    // present at the end.
    EXPECT_EXIT(std::exit(loadModuleOnlyForWave()), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace spindl
