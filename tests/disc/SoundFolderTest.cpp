#include "drive/disc/SoundFolder.h"

#include "tests/disc/CueFixture.h"
#include "tests/support/ReadResults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace spindl {
namespace {

using test::CueFolder;
using test::FixtureFile;
using test::FixtureKind;

TEST(SoundFolderTest, NamesComeInNaturalOrder)
{
    const struct {
        std::string_view before;
        std::string_view after;
    } cases[] = {
        {"2 b.flac", "10 a.flac"},         // numbers by their value
        {"Track 9.flac", "track 10.flac"}, // letters without regard to case
        {"disc1-02.wav", "disc1-10.wav"},  // every run of digits
        {"07.flac", "7.flac"},             // equal values: a fixed order by the bytes
        {"a.flac", "a2.flac"},             // a name before its longer form
        {"99.flac", "100.flac"},
        {"B.flac", "c.flac"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(naturalLess(c.before, c.after)) << c.before << " before " << c.after;
        EXPECT_FALSE(naturalLess(c.after, c.before)) << c.after << " after " << c.before;
    }
}

// The whole disc reads as the pattern: each file's sound where its track lies.
void expectPattern(CueDisc& disc)
{
    const std::int64_t leadOut = disc.toc().leadOut();
    std::vector<std::byte> got(static_cast<std::size_t>(leadOut) * cd::bytesPerSector);
    std::vector<std::byte> want(got.size());
    test::fillPattern(0, static_cast<int>(leadOut), want);
    ASSERT_EQ(disc.read(0, static_cast<int>(leadOut), got), test::allRead);
    EXPECT_TRUE(got == want);
}

struct TaggedFolder {
    const char* what;
    std::vector<FixtureFile> files; // each holds the pattern of the sectors its track should have
    std::vector<TocTrack> toc;
    DiscInfo info;
};

// A folder of sound files is a disc: a track a file in natural name order,
// titled from the files' tags; whatever else the folder holds stays out.
TEST(SoundFolderTest, AFolderOfSoundFilesIsADiscTitledFromTheirTags)
{
    const TaggedFolder cases[] = {
        {"one album and artist; a file without tags; FLAC, WAVE and AIFF",
         {{"10 Coda.flac", FixtureKind::flac, {{4, 14}}, 0, cd::sampleRate, 2, "Coda", "The Band", "Album"},
          {"1 Intro.flac", FixtureKind::flac, {{5, 0}}, 0, cd::sampleRate, 2, "Intro", "The Band", "Album"},
          {"2 caf\xC3\xA9.wav", FixtureKind::wav, {{7, 5}}, 0, cd::sampleRate, 2, "Caf\xC3\xA9", "The Band", "Album"},
          {"3.aiff", FixtureKind::aiff, {{2, 12}}}},
         {{0, 5}, {5, 7}, {12, 2}, {14, 4}},
         {"Album",
          "The Band",
          "",
          "",
          {{"Intro", "The Band", "", ""}, {"Caf\xC3\xA9", "The Band", "", ""}, {}, {"Coda", "The Band", "", ""}}}},
        {"various artists, albums that differ; Latin-1 and control characters in a tag",
         {{"a.flac", FixtureKind::flac, {{3, 0}}, 0, cd::sampleRate, 2, "One", "Someone", "Hits 1"},
          {"b.wav",
           FixtureKind::wav,
           {{3, 3}},
           0,
           cd::sampleRate,
           2,
           "M\xFC"
           "de\tTwo",
           "Someone Else",
           "Hits 2"}},
         {{0, 3}, {3, 3}},
         {"",
          "",
          "",
          "",
          {{"One", "Someone", "", ""},
           {"M\xC3\xBC"
            "de Two",
            "Someone Else", "", ""}}}},
    };
    for (const TaggedFolder& c : cases) {
        SCOPED_TRACE(c.what);
        CueFolder folder;
        for (const FixtureFile& file : c.files) folder.write(file);
        // Not part of the disc: a cover, a text, a hidden file, a folder.
        folder.writeText("cover.jpg", "not a sound");
        folder.writeText("notes.txt", "liner notes");
        folder.writeText("._1 Intro.flac", "a Mac's resource fork");
        std::filesystem::create_directory(folder.path("extra.flac"));

        std::string error;
        const auto disc = openFolderDisc(folder.dir().string(), error);
        ASSERT_TRUE(disc) << error;
        EXPECT_EQ(disc->name(), folder.dir().string());
        EXPECT_EQ(disc->toc().tracks, c.toc);
        EXPECT_EQ(disc->info(), c.info);
        expectPattern(*disc);
    }
}

struct RefusedFolder {
    const char* what;
    std::vector<FixtureFile> files;
    std::string error; // after the folder's path
};

// A 16-bit stereo WAVE file of `frames` frames of silence, sparse on disc.
void writeLongWave(const std::string& path, std::uint32_t frames)
{
    const std::uint32_t bytes = frames * 4;
    std::string header = "RIFF....WAVEfmt ";
    const auto put32 = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) header += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto put16 = [&](std::uint16_t value) {
        header += static_cast<char>(value & 0xFF);
        header += static_cast<char>(value >> 8);
    };
    put32(16);
    put16(1); // PCM
    put16(2);
    put32(cd::sampleRate);
    put32(cd::sampleRate * 4);
    put16(4);
    put16(16);
    header += "data";
    put32(bytes);
    const std::uint32_t riff = static_cast<std::uint32_t>(header.size()) - 8 + bytes;
    for (int i = 0; i < 4; ++i) header[4 + static_cast<std::size_t>(i)] = static_cast<char>((riff >> (8 * i)) & 0xFF);
    std::ofstream(path, std::ios::binary) << header;
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(header.size() + bytes)), 0);
}

TEST(SoundFolderTest, AFileThatBreaksTheDiscsRulesRefusesTheFolderNamingIt)
{
    const FixtureFile good{"01.flac", FixtureKind::flac, {{2, 0}}};
    const RefusedFolder cases[] = {
        {"48 kHz",
         {good, {"02.flac", FixtureKind::flac, {{2, 2}}, 0, 48000}},
         ": \"02.flac\" is 48000 Hz; a sound file must be 44100 Hz"},
        {"not sound at all",
         {good, {"02.mp3", FixtureKind::binary, {{1, -1}}}},
         ": cannot read \"02.mp3\": Format not recognised."},
        {"no sound in it", {good, {"02.wav", FixtureKind::wav, {}}}, ": \"02.wav\" holds no sound"},
        {"nothing to play", {}, ": no .cue sheet and no sound file here"},
    };
    for (const RefusedFolder& c : cases) {
        SCOPED_TRACE(c.what);
        CueFolder folder;
        for (const FixtureFile& file : c.files) folder.write(file);
        folder.writeText("readme.txt", "");
        std::string error;
        EXPECT_FALSE(openFolderDisc(folder.dir().string(), error));
        EXPECT_EQ(error, folder.dir().string() + c.error);
    }

    // Two hours of sound, in two sparse WAVE files of an hour each: the
    // second ends past the last address of a CD.
    CueFolder twoHours;
    for (const char* name : {"1.wav", "2.wav"}) writeLongWave(twoHours.path(name), 60 * 60 * cd::sampleRate);
    std::string error;
    EXPECT_FALSE(openFolderDisc(twoHours.dir().string(), error));
    EXPECT_EQ(error, twoHours.dir().string() +
                         ": \"2.wav\" ends at 120:00:00, past the longest disc a CD can address (99:59:74)");

    // A disc has at most 99 tracks.
    CueFolder hundred;
    for (int i = 1; i <= 100; ++i) hundred.write({std::to_string(i) + ".wav", FixtureKind::wav, {{1, 0}}});
    EXPECT_FALSE(openFolderDisc(hundred.dir().string(), error));
    EXPECT_EQ(error, hundred.dir().string() + ": 100 sound files; a disc has 1 to 99 tracks, one a file");

    EXPECT_FALSE(openFolderDisc("/no/such/folder", error));
    EXPECT_EQ(error, "/no/such/folder: cannot read the folder: No such file or directory");
}

// A FIFO among the files is refused at once: nothing waits for a writer.
int refuseAFifoInTheFolder()
{
    alarm(20); // a blocked open ends the test here
    CueFolder folder;
    folder.write({"01.flac", FixtureKind::flac, {{2, 0}}});
    if (mkfifo(folder.path("02.flac").c_str(), 0600) != 0) return 2;
    std::string error;
    if (openFolderDisc(folder.dir().string(), error)) return 3;
    return error == folder.dir().string() + ": cannot open \"02.flac\": it is a FIFO, not a regular file" ? 0 : 4;
}

TEST(SoundFolderTest, AFifoAmongTheFilesIsRefusedWithoutWaiting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(refuseAFifoInTheFolder()), testing::ExitedWithCode(0), "");
}

TEST(SoundFolderTest, AFolderWithOneSheetPlaysTheSheetAndWithSeveralNamesThem)
{
    CueFolder folder;
    folder.write({"disc.bin", FixtureKind::binary, {{9, 0}}});
    folder.write({"bonus.flac", FixtureKind::flac, {{2, 0}}});
    const std::string sheet = folder.writeText(
        "Album.CUE", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:04\n");
    std::string error;
    const auto disc = openFolderDisc(folder.dir().string(), error);
    ASSERT_TRUE(disc) << error;
    EXPECT_EQ(disc->name(), sheet);
    EXPECT_EQ(disc->toc().tracks, (std::vector<TocTrack>{{0, 4}, {4, 5}}));

    folder.writeText("Album (fixed).cue", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    EXPECT_FALSE(openFolderDisc(folder.dir().string(), error));
    EXPECT_EQ(error, folder.dir().string() +
                         ": several .cue sheets here; open one of them: \"Album (fixed).cue\" \"Album.CUE\"");
}

TEST(SoundFolderTest, ALoneSoundFileIsADiscOfOneTrack)
{
    CueFolder folder;
    // A frame short of its last sector: the track still ends on a whole sector.
    folder.write({"song.mp3", FixtureKind::mp3, {{30, 0}}, 0, cd::sampleRate, 2, "Song", "Singer", "Single"});
    folder.write({"short.flac", FixtureKind::flac, {{3, 0}}, 4});
    std::string error;
    const auto mp3 = openSoundFileDisc(folder.path("song.mp3"), error);
    ASSERT_TRUE(mp3) << error;
    EXPECT_EQ(mp3->name(), folder.path("song.mp3"));
    EXPECT_EQ(mp3->toc().tracks, (std::vector<TocTrack>{{0, 30}}));
    EXPECT_EQ(mp3->info(), (DiscInfo{"Single", "Singer", "", "", {{"Song", "Singer", "", ""}}}));

    const auto flac = openSoundFileDisc(folder.path("short.flac"), error);
    ASSERT_TRUE(flac) << error;
    EXPECT_EQ(flac->toc().tracks, (std::vector<TocTrack>{{0, 3}}));
    EXPECT_EQ(flac->info(), (DiscInfo{"", "", "", "", {{}}}));
}

} // namespace
} // namespace spindl
