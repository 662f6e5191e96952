// The Linux drive code against a drive at the system calls: what it makes
// of the driver's answers to a real drive's commands.
#include "tests/cddevice/FakeCdFixture.h"

#include "tests/cdrom/CdTextPacks.h"

namespace spindl::fakecd {
namespace {

using KernelDrive = FakeCdFixture;

TEST_F(KernelDrive, ReadsTheTableOfContentsOfEveryKindOfDisc)
{
    struct Case {
        const char* name;
        Disc disc;
        std::vector<TocTrack> tracks;
    } const cases[] = {
        {"audio", Disc::audio({3000, 4500, 2000}), {{0, 3000, true}, {3000, 4500, true}, {7500, 2000, true}}},
        // The data session starts 11400 sectors after the audio one's end;
        // the data track takes what lies between.
        {"enhanced", Disc::enhanced({3000, 4500}, 6000), {{0, 3000, true}, {3000, 4500, true}, {7500, 17400, false}}},
        {"mixed mode", Disc::mixedMode(5000, {3000, 2000}), {{0, 5000, false}, {5000, 3000, true}, {8000, 2000, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive.insert(c.disc);
        clock.advanceBy(Milliseconds(2000)); // spun up
        ASSERT_EQ(source().tray(), TrayState::loaded);
        ASSERT_NE(source().toc(), nullptr);
        EXPECT_EQ(source().toc()->tracks, c.tracks);
    }
}

TEST_F(KernelDrive, ReadsTheCdTextAndTheCatalogueNumber)
{
    test::PackWriter packs;
    packs.strings(0x80, {"Disc", "One", "Two"});
    packs.strings(0x81, {"Band", "", "Guest"});
    packs.sizeInformation(0, 0x00);
    Disc disc = Disc::audio({1000, 1000});
    disc.cdText = packs.bytes;
    disc.catalogue = "0123456789012";
    drive.insert(disc);
    clock.advanceBy(Milliseconds(2000));

    ASSERT_EQ(source().tray(), TrayState::loaded);
    const DiscInfo info = source().info();
    EXPECT_EQ(info.title, "Disc");
    EXPECT_EQ(info.performer, "Band");
    EXPECT_EQ(info.catalog, "0123456789012");
    ASSERT_EQ(info.tracks.size(), 2u);
    EXPECT_EQ(info.tracks[0].title, "One");
    EXPECT_EQ(info.tracks[1].title, "Two");
    EXPECT_EQ(info.tracks[1].performer, "Guest");
}

TEST_F(KernelDrive, TheTrayFollowsTheHandsOnTheDriveWhateverSenseItGives)
{
    for (const bool plainSense : {true, false}) {
        SCOPED_TRACE(plainSense ? "02/3A/00" : "02/3A/01 and 02/3A/02");
        SimulatedClock time;
        Drive::Options options;
        options.plainNoMedium = plainSense;
        Drive own(options, &time);
        Node at("/dev/spindl-fake-sr1", own);
        std::string error;
        auto drive = openCdromDrive(linuxCdromSystem(), at.path(), time, {}, error);
        ASSERT_TRUE(drive) << error;

        EXPECT_EQ(drive->tray(), TrayState::empty);
        own.pressEjectButton();
        EXPECT_EQ(drive->tray(), TrayState::open);
        own.insert(Disc::audio({1000}));
        EXPECT_EQ(drive->tray(), TrayState::open);
        own.pushTrayIn();
        EXPECT_EQ(drive->tray(), TrayState::settling); // spinning up
        time.advanceBy(Milliseconds(1500));
        EXPECT_EQ(drive->tray(), TrayState::loaded);
        own.pressEjectButton();
        own.insert(std::nullopt);
        own.pushTrayIn();
        EXPECT_EQ(drive->tray(), TrayState::empty);
    }
}

TEST_F(KernelDrive, ReadsEverySampleOfTheDiscAsItIs)
{
    drive.insert(Disc::audio({100, 100}));
    clock.advanceBy(Milliseconds(2000));
    ASSERT_EQ(source().tray(), TrayState::loaded);
    node().clearCalls();
    auto bytes = sectorBytes(150);
    EXPECT_EQ(source().read(20, 150, bytes), ReadStatus::ok);
    EXPECT_EQ(sectorsHeard(bytes), run(20, 150));
    EXPECT_EQ(calls(), "CDROMREADAUDIO 20+75 = 0\n"
                       "CDROMREADAUDIO 95+5 = 0\n"
                       "CDROMREADAUDIO 100+75 = 0\n"); // a second ahead, within the track
}

} // namespace
} // namespace spindl::fakecd
