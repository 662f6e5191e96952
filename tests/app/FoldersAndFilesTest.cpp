// `spindl FOLDER` and `spindl FILE`: a folder of sound files, a folder with
// its sheet, and a sound file alone each play as a disc, from the command
// line and handed over from the desktop alike.
#include "app/PlayerSources.h"
#include "app/SourceChoice.h"

#include "HandOver.h"
#include "tests/disc/CueFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl::app {
namespace {

using test::CueFolder;
using test::FixtureKind;

struct Played {
    const char* what;
    std::string named;               // within the folder; "" for the folder itself
    std::vector<std::string> images; // the choice read, within the folder ("" the folder); empty: refused
    std::vector<TocTrack> toc;
    std::string title;         // of track 1
    std::string cover;         // within the folder; "" none
    std::string errorEnd = {}; // the refusal's line ends so
};

TEST(FoldersAndFiles, AFolderOrASoundFileAloneIsADisc)
{
    const Played cases[] = {
        {"a folder of tagged FLAC files, in natural order, with its cover",
         "",
         {""},
         {{0, 3}, {3, 2}},
         "Two",
         "Folder.jpg"},
        {"a sound file alone: a disc of one track, the cover beside it",
         "10 one.flac",
         {"10 one.flac"},
         {{0, 2}},
         "One",
         "Folder.jpg"},
        {"a sound file a sheet names: that sheet", "sub/named.wav", {"sub/named.cue"}, {{0, 4}}, "Named", ""},
        {"a folder holding one sheet: that sheet", "sub", {"sub"}, {{0, 4}}, "Named", ""},
        {"a folder where one file is 48 kHz: refused, naming it",
         "bad",
         {"bad"},
         {},
         "",
         "",
         ": \"fast.flac\" is 48000 Hz; a sound file must be 44100 Hz"},
    };
    CueFolder folder;
    folder.write({"10 one.flac", FixtureKind::flac, {{2, 0}}, 0, cd::sampleRate, 2, "One", "Band", "Album"});
    folder.write({"9 two.flac", FixtureKind::flac, {{3, 0}}, 0, cd::sampleRate, 2, "Two", "Band", "Album"});
    folder.writeText("Folder.jpg", "a picture");
    std::filesystem::create_directories(folder.path("sub"));
    folder.write({"sub/named.wav", FixtureKind::wav, {{4, 0}}});
    folder.writeText("sub/named.cue", "FILE named.wav WAVE\nTRACK 01 AUDIO\nTITLE Named\nINDEX 01 00:00:00\n");
    std::filesystem::create_directories(folder.path("bad"));
    folder.write({"bad/1 good.flac", FixtureKind::flac, {{2, 0}}});
    folder.write({"bad/fast.flac", FixtureKind::flac, {{2, 0}}, 0, 48000});

    const auto at = [&](const std::string& name) { return name.empty() ? folder.dir().string() : folder.path(name); };
    for (const Played& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto choice = readSourceChoice(at(c.named), error);
        ASSERT_TRUE(choice) << error;
        ASSERT_EQ(choice->kind, SourceChoice::Kind::images);
        std::vector<std::string> images;
        for (const std::string& image : c.images) images.push_back(at(image));
        EXPECT_EQ(choice->images, images);

        SimulatedClock clock;
        auto opened = openSource(*choice, clock, error);
        if (c.toc.empty()) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(error, at(c.named) + c.errorEnd);
            continue;
        }
        ASSERT_TRUE(opened) << error;
        ASSERT_EQ(opened->source->tray(), TrayState::loaded);
        EXPECT_EQ(opened->source->toc()->tracks, c.toc);
        ASSERT_FALSE(opened->source->info().tracks.empty());
        EXPECT_EQ(opened->source->info().tracks[0].title, c.title);
        test::HandOver hand(clock, std::move(*opened));
        EXPECT_EQ(hand.sources.coverPath(), c.cover.empty() ? "" : folder.path(c.cover));
    }
}

// Handed over from the desktop, a folder or a lone sound file goes behind
// the door as a sheet does; a folder that breaks the disc's rules is refused
// with its one line.
TEST(FoldersAndFiles, AFolderOrAFileHandedOverGoesBehindTheDoor)
{
    CueFolder folder;
    std::filesystem::create_directories(folder.path("album"));
    folder.write({"album/1.flac", FixtureKind::flac, {{2, 0}}});
    folder.write({"album/2.flac", FixtureKind::flac, {{3, 0}}});
    folder.write({"lone.flac", FixtureKind::flac, {{4, 0}}});
    std::filesystem::create_directories(folder.path("empty"));
    folder.writeText("album/cover.png", "a picture");

    SimulatedClock clock;
    std::string error;
    auto opened = openSource(*readSourceChoice("virtual", error), clock, error);
    ASSERT_TRUE(opened) << error;
    test::HandOver hand(clock, std::move(*opened));
    const auto refused = hand.open({folder.path("empty")});
    EXPECT_FALSE(refused.taken);
    EXPECT_EQ(refused.line, folder.path("empty") + ": no .cue sheet and no sound file here");

    const auto album = hand.open({folder.path("album")});
    ASSERT_TRUE(album.taken) << album.line;
    hand.cycleDoor(clock);
    EXPECT_EQ(hand.sources.source().toc()->tracks, (std::vector<TocTrack>{{0, 2}, {2, 3}}));
    EXPECT_EQ(hand.sources.coverPath(), folder.path("album/cover.png"));

    const auto lone = hand.open({"file://" + folder.path("lone.flac")});
    ASSERT_TRUE(lone.taken) << lone.line;
    hand.cycleDoor(clock);
    EXPECT_EQ(hand.sources.source().toc()->tracks, (std::vector<TocTrack>{{0, 4}}));
    EXPECT_EQ(hand.sources.loadedImage(), folder.path("lone.flac"));
    EXPECT_EQ(hand.changes, (std::vector<bool>{true, true}));
}

} // namespace
} // namespace spindl::app
