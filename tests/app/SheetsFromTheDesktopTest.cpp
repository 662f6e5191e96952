// What the desktop meets of the player's sources: a file given is that file
// (colons and all), a disc image's sound file leads to its sheet, a sheet
// handed over goes behind the door, and a cover beside a sheet is found.
#include "app/CompanionSheet.h"
#include "app/CoverLookup.h"
#include "app/PlayerSources.h"
#include "app/SourceChoice.h"

#include "HandOver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace spindl::app {
namespace {

namespace fs = std::filesystem;

class DesktopFolder : public ::testing::Test {
public:
    DesktopFolder()
    {
        std::string name = (fs::temp_directory_path() / "spindl-desktop-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "cannot make a folder for the fixtures";
        root = name;
    }
    ~DesktopFolder() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A one-track sheet `sheet` over `sectors` sectors of silence in `data`,
    // both in `folder` under the root; an empty `data` name writes none.
    std::string writeSheet(const std::string& folder, const std::string& sheet, const std::string& data,
                           int sectors = 75, bool writeData = true)
    {
        fs::create_directories(root / folder);
        if (writeData) std::ofstream(root / folder / data, std::ios::binary) << std::string(sectors * 2352, '\0');
        std::ofstream(root / folder / sheet) << "FILE \"" << data << "\" BINARY\n"
                                             << "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
        return (root / folder / sheet).string();
    }
    std::string touch(const std::string& path)
    {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << "x";
        return (root / path).string();
    }

    fs::path root;
    SimulatedClock clock;
};

TEST_F(DesktopFolder, AFileThatIsThereIsThatFileColonsAndAll)
{
    const std::string live = writeSheet("Live: 1999", "Live: 1999.cue", "live.bin");
    const std::string other = writeSheet("b", "b.cue", "b.bin");
    struct Case {
        std::string text;
        std::vector<std::string> sheets;
    };
    const std::vector<Case> cases{
        {live, {live}},
        {other + ":" + other, {other, other}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto choice = readSourceChoice(c.text, error);
        ASSERT_TRUE(choice) << error;
        EXPECT_EQ(choice->kind, SourceChoice::Kind::images);
        EXPECT_EQ(choice->images, c.sheets);
        EXPECT_TRUE(openSource(*choice, clock, error)) << error;
    }
}

// A .bin or a sound file given alone plays the sheet beside it that names
// it; a .bin no sheet names, or one several name, is refused with the one
// line that says which sheet to open.
TEST_F(DesktopFolder, ADiscImagesSoundFileLeadsToItsSheet)
{
    const std::string album = writeSheet("one", "Album.CUE", "Album Data.BIN");
    const std::string track = writeSheet("one", "Tracks.cue", "01 Track.flac");
    writeSheet("one", "other.cue", "other.bin");
    touch("one/notes.cue.txt");
    const std::string lone = touch("two/lone.bin");
    writeSheet("three", "first.cue", "shared.bin");
    const std::string shared = writeSheet("three", "second.cue", "shared.bin");
    struct Case {
        std::string text;
        std::string sheet; // empty: refused
        std::string errorHas;
    };
    const std::vector<Case> cases{
        {(root / "one/Album Data.BIN").string(), album, ""},
        {(root / "one/01 Track.flac").string(), track, ""},
        {lone, "", "no .cue sheet beside it names it"},
        {(root / "three/shared.bin").string(), "", "several sheets"},
        {(root / "four/missing.flac").string(), "", "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto choice = readSourceChoice(c.text, error);
        if (c.sheet.empty()) {
            ASSERT_FALSE(choice);
            EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(choice) << error;
        EXPECT_EQ(choice->images, std::vector<std::string>{c.sheet});
    }
    std::string error;
    ASSERT_FALSE(readSourceChoice((root / "three/shared.bin").string(), error));
    EXPECT_NE(error.find(shared), std::string::npos) << "names the sheets to choose from: " << error;
}

TEST_F(DesktopFolder, TheCoverBesideTheSheetIsFoundInAnyCase)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string cover; // empty: none
    };
    const std::vector<Case> cases{
        {"none", {"back.jpg", "cover.gif", "cover.jpg.txt"}, ""},
        {"front in capitals", {"FRONT.PNG"}, "FRONT.PNG"},
        {"cover before folder and front", {"front.jpg", "Folder.jpg", "Cover.Png"}, "Cover.Png"},
        {"jpg before png", {"cover.png", "cover.JPG"}, "cover.JPG"},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "f" + std::to_string(folder++);
        const std::string sheet = writeSheet(name, "a.cue", "a.bin");
        for (const std::string& file : c.files) touch(name + "/" + file);
        EXPECT_EQ(findCover(sheet), c.cover.empty() ? "" : (root / name / c.cover).string());
    }
    // A folder named cover.jpg is no picture.
    const std::string sheet = writeSheet("g", "a.cue", "a.bin");
    fs::create_directories(root / "g" / "cover.jpg");
    EXPECT_EQ(findCover(sheet), "");
}

// A disc image handed over goes behind the door of the changer that plays:
// the window is asked to take it up and play it, the next cycle of the door
// brings it in with its cover, and the set goes on cycling after it. A bad
// one is refused with its one line and changes nothing.
TEST_F(DesktopFolder, AnImageHandedOverIsTakenUpByTheNextCycleOfTheDoor)
{
    const std::string first = writeSheet("a", "first.cue", "first.bin", 75);
    const std::string second = writeSheet("b", "second.cue", "second.bin", 150);
    const std::string latin1 = writeSheet("caf\xE9", "caf\xE9.cue", "cafe.bin", 225);
    const std::string missingData = writeSheet("c", "missing.cue", "gone.bin", 75, false);
    touch("b/cover.jpg");
    std::string error;
    auto opened = openSource(*readSourceChoice(first, error), clock, error);
    ASSERT_TRUE(opened) << error;
    test::HandOver hand(clock, std::move(*opened));
    PlayerSources& sources = hand.sources;
    EXPECT_EQ(sources.loadedImage(), first);
    EXPECT_EQ(sources.coverPath(), "");

    struct Refusal {
        std::string handed;
        std::string line; // the line starts so
    };
    const std::string nul = "file://" + (root / "c").string() + "/a%00.cue";
    for (const Refusal& c : std::vector<Refusal>{
             {missingData, missingData + ":"},
             {"second.cue", "'second.cue' names no file"},
             {nul, "'" + nul + "' names a file with a NUL"},
             {"http://example.org/a.cue", "'http://example.org/a.cue' names no file"},
         }) {
        SCOPED_TRACE(c.handed);
        const auto refused = hand.open({c.handed});
        EXPECT_FALSE(refused.taken);
        EXPECT_EQ(refused.line.rfind(c.line, 0), 0u) << refused.line;
        EXPECT_EQ(refused.line.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(hand.changes.empty());
    EXPECT_EQ(hand.tracks(), 1u);
    EXPECT_EQ(sources.source().toc()->leadOut(), 75) << "the disc in the tray stays";

    // As a file URI of its Latin-1 name's bytes.
    const auto taken = hand.open({"file://" + (root / "caf%E9/caf%E9.cue").string()});
    ASSERT_TRUE(taken.taken) << taken.line;
    EXPECT_EQ(taken.line, "playing '" + latin1 + "'");
    EXPECT_EQ(hand.changes, std::vector<bool>{true});
    EXPECT_EQ(sources.source().toc()->leadOut(), 75) << "in at the next cycle";
    hand.cycleDoor(clock);
    EXPECT_EQ(sources.source().toc()->leadOut(), 225);
    EXPECT_EQ(sources.loadedImage(), latin1);

    ASSERT_TRUE(hand.open({second}).taken);
    hand.cycleDoor(clock);
    EXPECT_EQ(sources.source().toc()->leadOut(), 150);
    EXPECT_EQ(sources.coverPath(), (root / "b/cover.jpg").string()) << "the new disc's cover";
    EXPECT_EQ(sources.loadedImage(), second);

    // The refused ones never went in: the door cycles the three.
    std::vector<std::int64_t> cycled;
    for (int cycle = 0; cycle < 3; ++cycle) {
        hand.cycleDoor(clock);
        cycled.push_back(sources.source().toc()->leadOut());
    }
    EXPECT_EQ(cycled, (std::vector<std::int64_t>{75, 225, 150}));
}

// A sheet whose sound file hangs in its opening (a network mount that does
// not answer) holds up its own thread alone: the window's thread goes on,
// and the answer comes when the file does.
TEST_F(DesktopFolder, AHandOverThatHangsHoldsUpNothingButItsThread)
{
    const std::string playing = writeSheet("a", "first.cue", "first.bin", 75);
    fs::create_directories(root / "slow");
    std::ofstream(root / "slow/track.wav") << "RIFF";
    std::ofstream(root / "slow/slow.cue") << "FILE \"track.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    std::promise<void> mountAnswers;
    std::shared_future<void> answered = mountAnswers.get_future().share();
    const auto hanging = [answered](Descriptor, std::string& error) -> std::unique_ptr<SoundFile> {
        answered.wait();
        error = "the mount gave up";
        return nullptr;
    };
    std::string error;
    auto opened = openSource(*readSourceChoice(playing, error), clock, error);
    ASSERT_TRUE(opened) << error;
    test::HandOver hand(clock, std::move(*opened), linuxCdromSystem(), hanging);
    const auto outcome = hand.begin({(root / "slow/slow.cue").string()});
    // The window's thread asks the drive on as before.
    for (int poll = 0; poll < 100; ++poll) {
        EXPECT_EQ(hand.sources.source().tray(), TrayState::loaded);
        EXPECT_EQ(hand.sources.loadedImage(), playing);
    }
    EXPECT_FALSE(*outcome);
    EXPECT_FALSE(hand.answered());
    mountAnswers.set_value();
    const auto refused = hand.finish(outcome);
    EXPECT_FALSE(refused.taken);
    EXPECT_NE(refused.line.find("the mount gave up"), std::string::npos) << refused.line;
    EXPECT_TRUE(hand.changes.empty());
}

// A disc set handed over in one go: the first plays, the others follow it
// behind the door.
TEST_F(DesktopFolder, ASetHandedOverPlaysItsFirstDiscTheRestBehindIt)
{
    const std::string first = writeSheet("a", "first.cue", "first.bin", 75);
    const std::string second = writeSheet("b", "second.cue", "second.bin", 150);
    const std::string third = writeSheet("c", "third.cue", "third.bin", 225);
    std::string error;
    auto opened = openSource(*readSourceChoice(first, error), clock, error);
    ASSERT_TRUE(opened) << error;
    test::HandOver hand(clock, std::move(*opened));
    const auto refused = hand.open({second, (root / "none.cue").string()});
    EXPECT_FALSE(refused.taken) << "one bad disc refuses the set";
    const auto taken = hand.open({second, third});
    ASSERT_TRUE(taken.taken) << taken.line;
    EXPECT_EQ(taken.line, "playing '" + second + "' and 1 more behind the door");
    std::vector<std::int64_t> cycled;
    for (int cycle = 0; cycle < 3; ++cycle) {
        hand.cycleDoor(clock);
        cycled.push_back(hand.sources.source().toc()->leadOut());
    }
    EXPECT_EQ(cycled, (std::vector<std::int64_t>{150, 225, 75}));
}

} // namespace
} // namespace spindl::app
