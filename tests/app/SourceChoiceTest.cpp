#include "app/SourceChoice.h"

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto choice = readSourceChoice(c.text, error);
        ASSERT_EQ(choice.has_value(), c.kind.has_value()) << error;
        if (!choice) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos);
            continue;
        }
        EXPECT_EQ(choice->kind, *c.kind);
        EXPECT_EQ(choice->drive, c.drive);
        EXPECT_EQ(choice->images, c.sheets);
    }
}

struct SheetFolder : ::testing::Test {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("spindl-source-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    SheetFolder() { std::filesystem::create_directories(folder); }
    ~SheetFolder() override { std::filesystem::remove_all(folder); }

    // A one-track sheet over `sectors` sectors of silence.
    std::string writeSheet(const std::string& name, int sectors)
    {
        std::ofstream(folder / (name + ".bin"), std::ios::binary) << std::string(sectors * 2352, '\0');
        std::ofstream(folder / (name + ".cue")) << "FILE \"" << name << ".bin\" BINARY\n"
                                                << "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
        return (folder / (name + ".cue")).string();
    }

    SimulatedClock clock;
};

TEST_F(SheetFolder, SheetsFormADiscSetThatTheDoorCyclesThrough)
{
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
