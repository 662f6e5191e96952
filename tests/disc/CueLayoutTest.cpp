/*
 * Checks how a parsed cue sheet becomes a table of contents, with no files on disk: each case
 * passes its sheet as text and the sizes of its files as numbers. The text goes through
 * parseCueSheet, the result and the sizes through layOutCueSheet, and the outcome is compared with
 * either the expected tracks or the exact error message.
 */
#include "drive/disc/CueLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace spindl {

// gtest finds this by argument-dependent lookup when a comparison of tracks fails, so it stays
// outside the unnamed namespace, where it would be a different function.
void PrintTo(const TocTrack& track, std::ostream* out);

namespace {

constexpr std::int64_t sector = cd::bytesPerSector;

struct LayoutCase {
    const char* what;
    std::string sheet;
    // One size for each FILE line, in the sheet's order; WAVE files too are counted in CD sectors
    // of sound.
    std::vector<std::int64_t> fileBytes;
    std::vector<TocTrack> toc; // empty: refused with `error`
    std::string error = {};
};

// An Enhanced CD ripped whole: two audio tracks, the gap between the
// sessions (11,400 sectors: lead-out, lead-in and pregap), a data track.
std::string enhancedCd(bool leadOut)
{
    // The index times count sectors in the file: track 2 at 750, the lead-out at 40145, track 3 at
    // 51545. The difference of the last two is the gap of 11,400.
    return "REM SESSION 01\nFILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
           "  TRACK 02 AUDIO\n    INDEX 01 " +
           cd::msfText(750) + "\n" + (leadOut ? "REM LEAD-OUT " + cd::msfText(750 + 39395) + "\n" : "") +
           "REM SESSION 02\n  TRACK 03 MODE1/2352\n    INDEX 01 " + cd::msfText(750 + 50795) + "\n";
}

TEST(CueLayoutTest, LaysOutSessionsEmphasisAndTheLimitsOfTheFormat)
{
    const std::int64_t enhancedBytes = (750 + 50795 + 1000) * sector;
    // A sector number, counted from 0, so the longest disc holds last + 1 sectors.
    const std::int64_t last = cd::lastAddressableFrame; // 99:59:74
    // Each expected track is its start on the disc and its length in sectors, then false for data,
    // then true for pre-emphasis. In the case with three files, track 1 is 20 sectors of a.wav
    // plus the 2 before INDEX 01 in b.wav, which makes 22; track 2 is 30 - 2 = 28.
    const LayoutCase cases[] = {
        {"the first session's last track ends at its lead-out; the gap between the sessions is not on the disc",
         enhancedCd(true),
         {enhancedBytes},
         {{0, 750}, {750, 39395}, {40145, 1000, false}}},
        {"without its lead-out, the last audio track runs on through the gap",
         enhancedCd(false),
         {enhancedBytes},
         {{0, 750}, {750, 50795}, {51545, 1000, false}}},
        {"a lead-out after the last track cuts what follows in its file",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nPOSTGAP 00:00:05\nREM LEAD-OUT 00:00:40\n",
         {100 * sector},
         {{0, 40}}},
        {"a lead-out in the last audio track's own file, the data track in a file of its own",
         "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE b.wav WAVE\nTRACK 02 AUDIO\nINDEX 00 00:00:00\n"
         "INDEX 01 00:00:02\nREM LEAD-OUT 00:00:30\nREM SESSION 02\nFILE data.bin BINARY\nTRACK 03 MODE1/2048\n"
         "PREGAP 00:02:00\nINDEX 01 00:00:00\n",
         {20 * sector, 50 * sector, 10 * 2048},
         {{0, 22}, {22, 28}, {50, 10, false}}},
        {"FLAGS PRE marks an audio track pre-emphasised; a data track never is",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nFLAGS DCP PRE\nINDEX 01 00:00:10\n"
         "TRACK 03 MODE1/2352\nFLAGS PRE\nINDEX 01 00:00:20\n",
         {30 * sector},
         {{0, 10}, {10, 10, true, true}, {20, 10, false}}},
        {"a first track above 01 is the disc's track 1",
         "FILE a.bin BINARY\nTRACK 04 AUDIO\nINDEX 01 00:00:00\nTRACK 05 AUDIO\nINDEX 01 00:00:10\n",
         {30 * sector},
         {{0, 10}, {10, 20}}},
        {"a disc whose last sector is at 99:59:74",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         {(last + 1) * sector},
         {{0, last + 1}}},
        {"a 2 GiB image as one track",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         {std::int64_t{1} << 31},
         {},
         "s.cue:2: TRACK 01 ends at 202:53:71, past the longest disc a CD can address (99:59:74)"},
        {"one sector past 99:59:74, by a generated gap",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nPREGAP 00:00:01\nINDEX 01 00:00:10\n",
         {(last + 1) * sector},
         {},
         "s.cue:4: TRACK 02 ends at 100:00:01, past the longest disc a CD can address (99:59:74)"},
        {"a lead-out past the end of its file",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nREM LEAD-OUT 00:00:40\n",
         {30 * sector},
         {},
         "s.cue:1: \"a.bin\" is 00:00:30 long, too short for the REM LEAD-OUT at 00:00:40"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto sheet = parseCueSheet("s.cue", c.sheet, error);
        // Refused layouts must parse as well, so that their error comes from the layout step.
        ASSERT_TRUE(sheet) << error;
        const auto layout = layOutCueSheet("s.cue", *sheet, c.fileBytes, error);
        if (c.toc.empty()) {
            EXPECT_FALSE(layout);
            EXPECT_EQ(error, c.error);
        } else {
            // Stops the whole test here, since the next line dereferences the layout.
            ASSERT_TRUE(layout) << error;
            EXPECT_EQ(layout->toc.tracks, c.toc);
        }
    }
}

} // namespace
} // namespace spindl
