/*
 * Checks that the tray is moved by ioctl first and by SCSI commands only when that is refused, and
 * what the source then tells of tray, table of contents and error. Each case brings the source to
 * its starting state by asking tray(), then plants the errors, makes the move and looks again.
 */
#include "tests/cdrom/CdromFixture.h"

#include <cerrno>

namespace spindl::test {
namespace {

using Command = std::vector<std::uint8_t>;
const Command allowRemoval{0x1E, 0, 0, 0, 0, 0};
const Command ejectAtOnce{0x1B, 0x01, 0, 0, 0x02, 0};
// Differs from the eject only in the lowest bit of byte 4: 0x02 ejects, 0x03 loads.
const Command loadAtOnce{0x1B, 0x01, 0, 0, 0x03, 0};

struct DoorCase {
    const char* name;
    bool open;      // the move: open the tray, or close it
    int ioctlError; // what CDROMEJECT or CDROMCLOSETRAY answers
    int scsiError;  // what SG_IO answers
    bool taken;
    std::vector<Command> scsi; // the SG_IO commands sent
    const char* lastError;
};

TEST(CdromDoor, MovesTheTrayAskingTheDriveItselfWhenTheKernelRefuses)
{
    const DoorCase cases[] = {
        {"open: ioctl", true, 0, 0, true, {}, ""},
        {"open: kernel refuses, drive ejects", true, EBUSY, 0, true, {allowRemoval, ejectAtOnce}, ""},
        {"open: both refuse",
         true,
         EBUSY,
         EIO,
         false,
         {allowRemoval, ejectAtOnce},
         "cannot open the tray of /dev/sr0: device or resource busy"},
        {"close: ioctl", false, 0, 0, true, {}, ""},
        {"close: kernel refuses, drive loads", false, EIO, 0, true, {loadAtOnce}, ""},
        {"close: both refuse",
         false,
         EIO,
         EIO,
         false,
         {loadAtOnce},
         "cannot close the tray of /dev/sr0: input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCdrom cdrom;
        if (!c.open) cdrom.drive.status = CdromDriveStatus::trayOpen;
        LinuxCdrom& source = c.open ? cdrom.loaded() : cdrom.source();
        ASSERT_EQ(source.tray(), c.open ? TrayState::loaded : TrayState::open);
        (c.open ? cdrom.drive.ejectError : cdrom.drive.closeError) = c.ioctlError;
        cdrom.drive.scsiError = c.scsiError;

        EXPECT_EQ(c.open ? source.openTray() : source.closeTray(), c.taken);
        // One ioctl in each case, refused or not: it is not tried again after the SCSI commands.
        EXPECT_EQ(c.open ? cdrom.drive.ejects : cdrom.drive.closes, 1);
        EXPECT_EQ(cdrom.drive.scsiCommands, c.scsi);
        // When both ways fail, the kernel's error is told: EBUSY from the ioctl and EIO from SG_IO
        // give "device or resource busy".
        EXPECT_EQ(source.lastError(), c.lastError);
        if (c.open) {
            // Checked before tray() is asked again: a taken move drops the table at once, a
            // refused one keeps it.
            EXPECT_EQ(source.toc() != nullptr, !c.taken);
            EXPECT_EQ(source.tray(), c.taken ? TrayState::open : TrayState::loaded);
        } else if (c.taken) { // the drive takes a moment, then has the disc
            EXPECT_EQ(source.tray(), TrayState::settling);
            EXPECT_EQ(source.tray(), TrayState::loaded);
            EXPECT_TRUE(source.toc());
        } else {
            EXPECT_EQ(source.tray(), TrayState::open);
        }
    }
}

TEST(CdromDoor, ASlotInDriveStaysOpenUntilTheUserClosesIt)
{
    SimulatedCdrom cdrom;
    cdrom.drive.capabilities.closeTray = false;
    LinuxCdrom& source = cdrom.loaded();
    ASSERT_TRUE(source.openTray());
    ASSERT_EQ(source.tray(), TrayState::open);

    // Answers true though nothing is sent to the drive, neither ioctl nor SCSI command.
    EXPECT_TRUE(source.closeTray());
    EXPECT_EQ(cdrom.drive.closes, 0);
    EXPECT_TRUE(cdrom.drive.scsiCommands.empty());
    EXPECT_EQ(source.tray(), TrayState::open);

    cdrom.drive.changeDisc(FakeDisc::audio({3000, 3000})); // pushed into the slot
    EXPECT_EQ(source.tray(), TrayState::loaded);
    ASSERT_TRUE(source.toc());
    // The new disc's 3000 + 3000 sectors; the old one ended at 1500, so its table cannot pass for
    // this one.
    EXPECT_EQ(source.toc()->leadOut(), 6000);
}

} // namespace
} // namespace spindl::test
