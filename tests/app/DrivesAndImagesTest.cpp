// The bay takes another kind of source with a cycle of the door: disc
// images handed over while a CD drive plays come in a changer of their own,
// a drive handed over while images play comes in itself, and the drive that
// plays already changes nothing.
#include "app/PlayerSources.h"
#include "app/SourceChoice.h"

#include "HandOver.h"
#include "tests/cdrom/FakeDrives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace spindl::test {
namespace {

TEST(DrivesAndImages, EachKindOfSourceComesInWithACycleOfTheDoor)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "spindl-drives-and-images";
    std::filesystem::create_directories(folder);
    const std::string sheet = (folder / "image.cue").string();
    std::ofstream(folder / "image.bin", std::ios::binary) << std::string(150 * 2352, '\0');
    std::ofstream(sheet) << "FILE \"image.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";

    FakeDrives machine;
    SimulatedClock clock;
    std::string error;
    auto opened = app::openSource(*app::readSourceChoice("/dev/cdrom", error), clock, error, machine.system);
    ASSERT_FALSE(opened) << "/dev/cdrom is the fake's link alone";
    opened = app::openSource(*app::readSourceChoice("/dev/sr1", error), clock, error, machine.system);
    ASSERT_TRUE(opened) << error;
    HandOver hand(clock, std::move(*opened), machine.system);
    EXPECT_EQ(hand.sources.drive(), "/dev/sr1");
    EXPECT_FALSE(hand.sources.playsImages());

    const auto image = hand.open({sheet});
    ASSERT_TRUE(image.taken) << image.line;
    EXPECT_EQ(hand.sources.drive(), "/dev/sr1") << "until the door cycles";
    hand.cycleDoor(clock);
    EXPECT_TRUE(hand.sources.playsImages());
    EXPECT_EQ(hand.sources.loadedImage(), sheet);
    EXPECT_EQ(hand.sources.source().toc()->leadOut(), 150);
    EXPECT_EQ(machine.withAudio.ejects, 0) << "the drive's tray stayed where it was";

    const auto drive = hand.open({"cdda://sr1/"});
    ASSERT_TRUE(drive.taken) << drive.line;
    EXPECT_EQ(drive.line, "playing the CD drive /dev/sr1");
    hand.cycleDoor(clock);
    EXPECT_EQ(hand.sources.drive(), "/dev/sr1");
    EXPECT_EQ(hand.tracks(), 4u);
    EXPECT_EQ(hand.sources.loadedImage(), "");

    const auto again = hand.chooseDrive("/dev/sr1");
    EXPECT_TRUE(again.taken);
    EXPECT_EQ(again.line, "the CD drive /dev/sr1 plays already");
    const auto refused = hand.chooseDrive("/dev/sr3");
    EXPECT_FALSE(refused.taken);
    EXPECT_EQ(refused.line, "cannot open /dev/sr3: permission denied (add yourself to the cdrom group)");
    EXPECT_EQ(hand.changes, (std::vector<bool>{true, true})) << "no change for the drive that plays or a refusal";
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace spindl::test
