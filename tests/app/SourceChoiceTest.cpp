/*
 * Checks the two steps that lead from a source's text to a disc. readSourceChoice turns one text,
 * or a list of several, into a kind with its drive node or its sheet paths, and openSource turns
 * that choice into a source with a tray and a table of contents. The plain tests stay with the
 * first step and with the conversion between file URIs and paths, using names that need not exist
 * on disk. The SheetFolder tests write small sheets, run both steps and work the door under a
 * simulated clock. A refusal is an empty result with its reason left in the error string.
 */
#include "app/SourceChoice.h"

#include "app/FileUri.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace spindl::app {
namespace {

using Kind = SourceChoice::Kind;

TEST(SourceChoice, ReadsEveryKindAndRefusesAMixedSet)
{
    const struct {
        std::string text;
        std::optional<Kind> kind; // nullopt: refused
        std::string drive;
        std::vector<std::string> sheets;
    } cases[] = {
        {"auto", Kind::automatic, "", {}},
        {"virtual", Kind::builtIn, "", {}},
        {"/dev/sr0", Kind::drive, "/dev/sr0", {}},
        {"/dev/cdrom", Kind::drive, "/dev/cdrom", {}},
        {"album.cue", Kind::images, "", {"album.cue"}},
        {"/music/My Album.CUE", Kind::images, "", {"/music/My Album.CUE"}},
        {"a.cue:b.cue:c.cue", Kind::images, "", {"a.cue", "b.cue", "c.cue"}},
        {"a.cue:b.bin", std::nullopt, "", {}},
        {"a.cue:", std::nullopt, "", {}},
        {".cue", Kind::drive, ".cue", {}},
        {"", std::nullopt, "", {}},
        // File URIs wherever a path goes; a set of them keeps each URI's colon.
        {"file:///music/My%20Album.cue", Kind::images, "", {"/music/My Album.cue"}},
        {"file:///m/a.cue:FILE:/m/b.cue", Kind::images, "", {"/m/a.cue", "/m/b.cue"}},
        {"a.cue:file:///m/caf%E9.cue", Kind::images, "", {"a.cue", "/m/caf\xE9.cue"}},
        {"file:///dev/sr1", Kind::drive, "/dev/sr1", {}},
        {"cdda://sr1/", Kind::drive, "/dev/sr1", {}}, // as the desktop names an audio CD
        {"file:///m/a%00b.cue", std::nullopt, "", {}},
        {"a.cue:file://elsewhere/b.cue", std::nullopt, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto choice = readSourceChoice(c.text, error);
        // Stops the test on a mismatch, so that below both optionals are known to hold a value
        // before they are dereferenced.
        ASSERT_EQ(choice.has_value(), c.kind.has_value()) << error;
        if (!choice) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos);
            continue;
        }
        EXPECT_EQ(choice->kind, *c.kind);
        // Compared for every accepted kind: a drive leaves the images empty, and images leave the
        // drive empty.
        EXPECT_EQ(choice->drive, c.drive);
        EXPECT_EQ(choice->images, c.sheets);
    }
}

// A URI's path is the file name's bytes, whatever their encoding; what
// names no local file is refused with the whole URI in its one line.
TEST(SourceChoice, FileUrisNameTheBytesOfTheirPath)
{
    const struct {
        std::string uri;
        std::optional<std::string> path; // nullopt: refused
        // Left out for the accepted URIs, which thereby expect the error string to stay empty.
        std::string error = {};
    } cases[] = {
        {"file:///music/caf%E9.cue", "/music/caf\xE9.cue"},          // Latin-1, as file managers escape it
        {"file:///music/caf%C3%A9.cue", "/music/caf\xC3\xA9.cue"},   // UTF-8
        {"file:///music/caf\xC3\xA9.cue", "/music/caf\xC3\xA9.cue"}, // unescaped, as some write them
        {"FILE://localhost/m/a%2fb%3A.cue", "/m/a/b:.cue"},
        {"file:/m/a.cue", "/m/a.cue"},
        {"file:///m/a.cue?query#fragment", "/m/a.cue"},
        {"file:///m/a%00b.cue", std::nullopt,
         "'file:///m/a%00b.cue' names a file with a NUL in its name, which no file has"},
        {"file:///m/a%0", std::nullopt, "'file:///m/a%0' holds a '%' that starts no escape"},
        {"file:///m/%zz", std::nullopt, "'file:///m/%zz' holds a '%' that starts no escape"},
        {"file://elsewhere.example.org/m/a.cue", std::nullopt,
         "'file://elsewhere.example.org/m/a.cue' names a file on another machine"},
        {"file:a.cue", std::nullopt, "'file:a.cue' names no absolute path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        std::string error;
        // Two optionals are equal when both are empty or both hold the same path, so this one
        // check covers acceptance and refusal alike.
        EXPECT_EQ(localPathOfUri(c.uri, error), c.path);
        EXPECT_EQ(error, c.error);
    }
    // A path goes out and comes back byte for byte.
    const std::string odd = "/m/Live: 1999/caf\xE9 & 100%/#1?.cue";
    // The slashes stay while the colon, spaces, "&", "%", "#" and "?" are escaped. A bare "?" or
    // "#" would cut the path short on the way back, and a bare "%" would be taken for the start of
    // an escape.
    const std::string uri = fileUriOf(odd);
    EXPECT_EQ(uri, "file:///m/Live%3A%201999/caf%E9%20%26%20100%25/%231%3F.cue");
    std::string error;
    EXPECT_EQ(localPathOfUri(uri, error), odd);
}

// Several sources, as a file manager hands several files over, are a disc
// set of disc images; anything else among them is refused.
TEST(SourceChoice, SeveralSourcesAreADiscSetOfImages)
{
    std::string error;
    const auto set = readSourceChoice(std::vector<std::string>{"file:///m/a.cue", "/m/b.cue"}, error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->kind, Kind::images);
    EXPECT_EQ(set->images, (std::vector<std::string>{"/m/a.cue", "/m/b.cue"}));
    // An empty list means the automatic choice, unlike an empty text, which is refused.
    const auto none = readSourceChoice(std::vector<std::string>{}, error);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->kind, Kind::automatic);
    EXPECT_FALSE(readSourceChoice(std::vector<std::string>{"/m/a.cue", "/dev/sr0"}, error));
    EXPECT_EQ(error, "'/dev/sr0' is not a disc image: open a .cue sheet, a folder or a sound file");
}

// Gives each test a folder of its own under the temporary directory, removed afterwards. The
// folder's name takes in the running test's name, so the fixture can only be built while a test
// runs.
struct SheetFolder : ::testing::Test {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("spindl-source-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    SheetFolder() { std::filesystem::create_directories(folder); }
    ~SheetFolder() override { std::filesystem::remove_all(folder); }

    // A one-track sheet over `sectors` sectors of silence.
    std::string writeSheet(const std::string& name, int sectors)
    {
        // An audio sector is 2352 bytes, so 75 sectors make 176400 bytes and a lead-out at 75.
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete before the path is returned.
        std::ofstream(folder / (name + ".bin"), std::ios::binary) << std::string(sectors * 2352, '\0');
        std::ofstream(folder / (name + ".cue")) << "FILE \"" << name << ".bin\" BINARY\n"
                                                << "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
        return (folder / (name + ".cue")).string();
    }

    SimulatedClock clock;
};

TEST_F(SheetFolder, SheetsFormADiscSetThatTheDoorCyclesThrough)
{
    // The lengths differ so that the lead-out alone tells which disc is in the tray.
    const std::string first = writeSheet("one", 75);
    const std::string second = writeSheet("two", 150);
    std::string error;
    auto opened = openSource(*readSourceChoice(first + ":" + second, error), clock, error);
    ASSERT_TRUE(opened) << error;
    EXPECT_TRUE(opened->said.empty());
    DiscSource& source = *opened->source;
    ASSERT_EQ(source.tray(), TrayState::loaded);
    EXPECT_EQ(source.toc()->leadOut(), 75);

    source.openTray();
    source.closeTray();
    // One advance covers the opening and the closing, both asked for at the same simulated moment.
    clock.advanceBy(Milliseconds(10000));
    ASSERT_EQ(source.tray(), TrayState::loaded);
    EXPECT_EQ(source.toc()->leadOut(), 150);
}

TEST_F(SheetFolder, SaysWhatEachSheetHadThatWasSkipped)
{
    const std::string plain = writeSheet("plain", 75);
    const std::string odd = writeSheet("odd", 75);
    std::ofstream(odd, std::ios::app) << "ARRANGER \"skipped quietly\"\nWHATEVER 1\n";
    std::string error;
    auto opened = openSource(*readSourceChoice(plain + ":" + odd, error), clock, error);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(opened->warnings, (std::vector<std::string>{odd + ":5: unknown keyword \"WHATEVER\", line skipped"}));
}

TEST_F(SheetFolder, ASourceThatCannotBeOpenedSaysWhyInOneLine)
{
    // Both texts read well as choices and fail only on opening: "missing.cue" counts as a sheet by
    // its ending, "no-such-drive" as a drive for want of one. The good sheet ahead of the missing
    // one does not save the set.
    const std::string good = writeSheet("good", 75);
    const struct {
        std::string text;
        std::string errorStart;
    } cases[] = {
        {good + ":" + (folder / "missing.cue").string(), (folder / "missing.cue").string() + ":"},
        {(folder / "no-such-drive").string(), "cannot open " + (folder / "no-such-drive").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto choice = readSourceChoice(c.text, error);
        ASSERT_TRUE(choice) << error;
        EXPECT_FALSE(openSource(*choice, clock, error));
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST_F(SheetFolder, TheBuiltInDiscsAreTheVirtualDrivesDiscs)
{
    std::string error;
    auto opened = openSource(*readSourceChoice("virtual", error), clock, error);
    ASSERT_TRUE(opened) << error;
    ASSERT_EQ(opened->source->tray(), TrayState::loaded);
    EXPECT_EQ(opened->source->toc()->tracks.size(), 12u);
}

} // namespace
} // namespace spindl::app
