#include "drive/disc/CdromDrives.h"

#include "tests/cdrom/FakeDrives.h"

#include <gtest/gtest.h>

namespace spindl::test {
namespace {

std::vector<std::string> lines(const std::vector<CdromDriveEntry>& drives)
{
    std::vector<std::string> described;
    for (const CdromDriveEntry& drive : drives) described.push_back(describeDrive(drive));
    return described;
}

// One entry for a drive and the link that leads to it, the one holding an
// audio CD marked, a drive the user may not open with its refusal; nodes
// that are no CD drive or not there are left out.
TEST(CdromDrives, ListsEachDriveOnceWithItsNamesAndItsDisc)
{
    FakeDrives machine;
    machine.system.extraDeviceNames = {"sr9", "null"}; // in /dev, but nothing opens
    const std::vector<CdromDriveEntry> drives = listCdromDrives(machine.system, machine.nodes);
    EXPECT_EQ(lines(drives), (std::vector<std::string>{
                                 "/dev/sr0: ASUS DRW-24D5MT",
                                 "/dev/sr1 (/dev/cdrom): HL-DT-ST BD-RE BH16NS40, audio CD",
                                 "/dev/sr3: cannot open: permission denied",
                             }));
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[1].identity.serial, "HL-DT-ST_BD-RE_BH16NS40_K0002");
    EXPECT_TRUE(machine.system.descriptors.empty()) << "every drive closed again";

    // Without udev's names, a drive is a CD drive; a disc of data alone is no
    // audio CD; /dev/cdrom as a node of its own is a drive of its own.
    machine.nodes.identities.clear();
    machine.nodes.links.clear();
    machine.withAudio.disc = FakeDisc::audio({}, 1000);
    FakeDrive third;
    third.disc = FakeDisc::audio({300});
    machine.system.nodes["/dev/cdrom"] = {0, &third};
    EXPECT_EQ(lines(listCdromDrives(machine.system, machine.nodes)), (std::vector<std::string>{
                                                                         "/dev/sr0: CD drive",
                                                                         "/dev/sr1: CD drive",
                                                                         "/dev/sr3: cannot open: permission denied",
                                                                         "/dev/cdrom: CD drive, audio CD",
                                                                     }));
}

TEST(CdromDrives, ADriveIsFoundByItsSerialWhereverItsNodeIsNow)
{
    FakeDrives machine;
    EXPECT_EQ(nodeOfSerial(machine.system, machine.nodes, "HL-DT-ST_BD-RE_BH16NS40_K0002"), "/dev/sr1");
    EXPECT_EQ(nodeOfSerial(machine.system, machine.nodes, "NOT_HERE"), "");
    EXPECT_EQ(nodeOfSerial(machine.system, machine.nodes, ""), "");
}

} // namespace
} // namespace spindl::test
