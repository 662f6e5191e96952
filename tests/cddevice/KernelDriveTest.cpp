// The Linux drive code against a drive at the system calls: what it makes
// of the driver's answers to a real drive's commands.
#include "tests/cddevice/FakeCdFixture.h"

#include "tests/cdrom/CdTextPacks.h"
#include "tests/support/ReadResults.h"

#include <linux/cdrom.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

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
        auto drive = openCdromDrive(linuxCdromSystem(), at.path(), time, error);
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
    EXPECT_EQ(source().read(20, 150, bytes), test::allRead);
    EXPECT_EQ(sectorsHeard(bytes), run(20, 150));
    EXPECT_EQ(calls(), "CDROMREADAUDIO 20+75 = 0\n"
                       "CDROMREADAUDIO 95+5 = 0\n"
                       "CDROMREADAUDIO 100+75 = 0\n"); // a second ahead, within the track
}

TEST(KernelDriveDoor, OpensThoughAnotherProgramHoldsTheDriveOrLockedItsDoor)
{
    struct Case {
        const char* name;
        bool locked;   // the other program locked the door
        bool readOnly; // the user may only read the node
        bool opened;
        const char* calls;
    } const cases[] = {
        {"held", false, false, true,
         "CDROMEJECT = EBUSY\n"
         "SG_IO PREVENT ALLOW MEDIUM REMOVAL = GOOD\n"
         "SG_IO START STOP UNIT = GOOD\n"},
        {"held and locked", true, false, true,
         "CDROMEJECT = EBUSY\n"
         "SG_IO PREVENT ALLOW MEDIUM REMOVAL = GOOD\n"
         "SG_IO START STOP UNIT = GOOD\n"},
        // Read-only, the kernel lets no unlocking through.
        {"held and locked, read-only", true, true, false,
         "CDROMEJECT = EBUSY\n"
         "SG_IO PREVENT ALLOW MEDIUM REMOVAL = EPERM\n"
         "SG_IO START STOP UNIT = CHECK CONDITION 05/53/02\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedClock clock;
        Drive drive({}, &clock);
        drive.insert(Disc::audio({1000}));
        Node::Options options;
        options.readOnly = c.readOnly;
        Node node(fakeDrivePath, drive, options);
        std::string error;
        auto source = openCdromDrive(linuxCdromSystem(), fakeDrivePath, clock, error);
        ASSERT_TRUE(source) << error;
        clock.advanceBy(Milliseconds(2000));
        ASSERT_EQ(source->tray(), TrayState::loaded);

        // Another program (a file manager, say) has the drive open.
        const int other = ::open(fakeDrivePath.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(other, 0);
        if (c.locked) {
            ASSERT_EQ(::ioctl(other, CDROM_LOCKDOOR, 1), 0);
        }
        node.clearCalls();
        EXPECT_EQ(source->openTray(), c.opened);
        EXPECT_EQ(drive.trayOut(), c.opened);
        std::string calls;
        for (const std::string& call : node.calls()) calls += call + "\n";
        EXPECT_EQ(calls, c.calls);
        ::close(other);
    }
}

TEST(KernelDriveSpeed, ANewDiscIsReadAtTheQuietSpeedByWhicheverCommandTheDriveTakes)
{
    struct Case {
        const char* name;
        bool setCdSpeed, setStreaming, readOnly;
        int speed; // times the audio rate, once the disc is read
    } const cases[] = {
        {"SET CD SPEED", true, true, false, LinuxCdrom::playbackSpeed},
        {"SET STREAMING alone", false, true, false, LinuxCdrom::playbackSpeed},
        {"SET STREAMING alone, read-only", false, true, true, 48},
        {"neither", false, false, false, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drive::Options options;
        options.setCdSpeed = c.setCdSpeed;
        options.setStreaming = c.setStreaming;
        Drive drive(options);
        drive.insert(Disc::audio({1000}));
        Node::Options access;
        access.readOnly = c.readOnly;
        Node node(fakeDrivePath, drive, access);
        SimulatedClock clock;
        std::string error;
        auto source = openCdromDrive(linuxCdromSystem(), fakeDrivePath, clock, error);
        ASSERT_TRUE(source) << error;
        ASSERT_EQ(source->tray(), TrayState::loaded);
        EXPECT_EQ(drive.speed(), c.speed);
        auto bytes = sectorBytes(10);
        EXPECT_EQ(source->read(0, 10, bytes), test::allRead); // it plays at any speed
        EXPECT_EQ(sectorsHeard(bytes), run(0, 10));
    }
}

} // namespace
} // namespace spindl::fakecd
