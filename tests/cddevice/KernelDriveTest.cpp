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

// The expected tracks are start, length and whether they are audio. On the enhanced disc the data
// track starts at 3000 + 4500 = 7500 and is 11400 + 6000 = 17400 sectors long.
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
    // One drive and one source serve all three discs, so each case after the first also checks
    // that a changed disc replaces the contents read from the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loaded(c.disc);
        // Stops here on a null table, which the next line would dereference.
        ASSERT_NE(source().toc(), nullptr);
        EXPECT_EQ(source().toc()->tracks, c.tracks);
    }
}

TEST_F(KernelDrive, ReadsTheCdTextAndTheCatalogueNumber)
{
    test::PackWriter packs;
    // With their NULs the titles make 13 characters, one more than a pack holds. The NUL of "Two"
    // therefore goes into a second pack, marked track 2, position 3.
    packs.strings(0x80, {"Disc", "One", "Two"});
    // The empty string still takes its NUL, which keeps "Guest" on track 2. The three strings fill
    // exactly one pack: 5 + 1 + 6 = 12.
    packs.strings(0x81, {"Band", "", "Guest"});
    packs.sizeInformation(0, 0x00);
    Disc disc = Disc::audio({1000, 1000});
    disc.cdText = packs.bytes;
    disc.catalogue = "0123456789012";
    loaded(disc);
    const DiscInfo info = source().info();
    EXPECT_EQ(info.title, "Disc");
    EXPECT_EQ(info.performer, "Band");
    EXPECT_EQ(info.catalog, "0123456789012");
    ASSERT_EQ(info.tracks.size(), 2u);
    EXPECT_EQ(info.tracks[0].title, "One");
    EXPECT_EQ(info.tracks[1].title, "Two");
    EXPECT_EQ(info.tracks[1].performer, "Guest");
}

// Every state is expected alike under both kinds of sense, so the source must tell an open tray
// from an empty one even where the drive answers 02/3A/00 for both.
TEST(KernelDriveTray, FollowsTheHandsOnTheDriveWhateverSenseItGives)
{
    for (const bool plainSense : {true, false}) {
        SCOPED_TRACE(plainSense ? "02/3A/00" : "02/3A/01 and 02/3A/02");
        Drive::Options options;
        options.plainNoMedium = plainSense;
        FakeCdRig rig(options);
        // Opened before any disc is in: an empty drive must still give a source.
        LinuxCdrom& drive = rig.source();

        EXPECT_EQ(drive.tray(), TrayState::empty);
        rig.drive.pressEjectButton();
        EXPECT_EQ(drive.tray(), TrayState::open);
        rig.drive.insert(Disc::audio({1000}));
        EXPECT_EQ(drive.tray(), TrayState::open);
        rig.drive.pushTrayIn();
        EXPECT_EQ(drive.tray(), TrayState::settling); // spinning up
        // The clock is simulated, so the disc stays spinning up until the test moves time on.
        rig.clock.advanceBy(Milliseconds(1500));
        EXPECT_EQ(drive.tray(), TrayState::loaded);
        rig.drive.pressEjectButton();
        // Takes the disc out while the tray is open. Pushed in again, the tray reads as empty at
        // once, with no settling.
        rig.drive.insert(std::nullopt);
        rig.drive.pushTrayIn();
        EXPECT_EQ(drive.tray(), TrayState::empty);
    }
}

// The expected reads go by the second, 75 sectors, and break at 100, where track 2 starts: 20 to
// 94, 95 to 99, then 100 to 174, past the last sector asked for, 169. With pointers each full
// second is split 49 + 26. After a refusal the read starts over at 20, and the later reads don't
// try SG_IO again.
TEST(KernelDriveReads, AskForC2PointersWhereTheDriveGivesThemAndReadEverySampleAsItIs)
{
    struct Case {
        const char* name;
        bool c2Pointers;
        bool packetCommands; // the driver takes SG_IO
        const char* calls;
    } const cases[] = {
        // A second's read with its pointers is more than the queue takes at once.
        {"C2 pointers", true, true,
         "SG_IO READ CD 20+49 C2 = GOOD\n"
         "SG_IO READ CD 69+26 C2 = GOOD\n"
         "SG_IO READ CD 95+5 C2 = GOOD\n"
         "SG_IO READ CD 100+49 C2 = GOOD\n"
         "SG_IO READ CD 149+26 C2 = GOOD\n"},
        // The first refusal tells; the driver's own audio read from then on.
        {"no C2 pointers", false, true,
         "SG_IO READ CD 20+49 C2 = CHECK CONDITION 05/24/00\n"
         "CDROMREADAUDIO 20+75 = 0\n"
         "CDROMREADAUDIO 95+5 = 0\n"
         "CDROMREADAUDIO 100+75 = 0\n"},
        {"no SG_IO", true, false,
         "SG_IO = ENOTTY\n"
         "CDROMREADAUDIO 20+75 = 0\n"
         "CDROMREADAUDIO 95+5 = 0\n"
         "CDROMREADAUDIO 100+75 = 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drive::Options options;
        options.c2Pointers = c.c2Pointers;
        // The drive's options decide what it answers to a command, the node's whether the command
        // gets that far.
        Node::Options driver;
        driver.packetCommands = c.packetCommands;
        FakeCdRig rig(options, driver);
        rig.loaded(Disc::audio({100, 100}));
        // Loading makes calls of its own; only those of the read are compared.
        rig.node().clearCalls();
        auto bytes = sectorBytes(150);
        EXPECT_TRUE(rig.source().read(20, 150, bytes).clean());
        EXPECT_EQ(sectorsHeard(bytes), run(20, 150));
        EXPECT_EQ(rig.calls(), c.calls);
    }
}

// CDROMEJECT is tried first. On EBUSY the door is unlocked and the tray opened by SG_IO, whether
// or not the door was locked. A refused unlocking doesn't end the attempt: START STOP UNIT is
// still sent, and its result decides what openTray() returns.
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
        Node::Options options;
        options.readOnly = c.readOnly;
        FakeCdRig rig({}, options);
        rig.loaded(Disc::audio({1000}));

        // Another program (a file manager, say) has the drive open.
        const int other = ::open(fakeDrivePath.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(other, 0);
        if (c.locked) {
            // Locked through the other program's descriptor and before clearCalls(), so the lock
            // isn't among the calls compared.
            ASSERT_EQ(::ioctl(other, CDROM_LOCKDOOR, 1), 0);
        }
        rig.node().clearCalls();
        EXPECT_EQ(rig.source().openTray(), c.opened);
        // Asks the drive itself, so the returned value can't claim a tray that never moved.
        EXPECT_EQ(rig.drive.trayOut(), c.opened);
        EXPECT_EQ(rig.calls(), c.calls);
        ::close(other);
    }
}

TEST(KernelDriveSpeed, ANewDiscIsReadAtTheQuietSpeedByWhicheverCommandTheDriveTakes)
{
    struct Case {
        const char* name;
        // The first two describe the drive, readOnly the access to the node. The drive that ends
        // up quiet by SET STREAMING alone stays at 48 once the node is read-only.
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
        Node::Options access;
        access.readOnly = c.readOnly;
        FakeCdRig rig(options, access);
        LinuxCdrom& source = rig.loaded(Disc::audio({1000}));
        // Checked before the test reads any sound: taking up the disc in loaded() must already
        // have set the speed.
        EXPECT_EQ(rig.drive.speed(), c.speed);
        auto bytes = sectorBytes(10);
        EXPECT_EQ(source.read(0, 10, bytes), test::allRead); // it plays at any speed
        EXPECT_EQ(sectorsHeard(bytes), run(0, 10));
    }
}

} // namespace
} // namespace spindl::fakecd
