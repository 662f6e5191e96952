/*
 * Stores the user's drive as two settings, its node and its serial, and later turns them back into
 * a node. The settings are read afresh for each store or lookup; printDrives() does not use them.
 */
#include "app/DriveChoice.h"

#include "app/Say.h"
#include "app/UserPlaces.h"

#include <cstdio>

namespace spindl::app {

namespace {

constexpr const char* nodeKey = "drive";
constexpr const char* serialKey = "drive-serial";

// The settings; a file that does not read is told here, once, as it is
// set aside.
Settings settings()
{
    Settings kept(settingsFile());
    if (!kept.complaint().empty()) say(kept.complaint());
    return kept;
}

} // namespace

bool rememberDrive(const CdromDriveEntry& drive, std::string& error)
{
    Settings kept = settings();
    // The serial is written even when empty: one left from an earlier drive would otherwise win in
    // chosenDrive(). If the node cannot be written, the serial is not tried.
    return kept.set(nodeKey, drive.node, error) && kept.set(serialKey, drive.identity.serial, error);
}

std::string chosenDrive(CdromSystem& system, DeviceNodes& nodes)
{
    const Settings kept = settings();
    const std::string serial = kept.value(serialKey);
    // Once a serial is kept it alone decides; the node is not consulted, since another drive may
    // have taken it.
    if (!serial.empty()) return nodeOfSerial(system, nodes, serial);
    const std::string node = kept.value(nodeKey);
    return node.empty() ? std::string() : nodes.resolve(node);
}

int printDrives(CdromSystem& system, DeviceNodes& nodes)
{
    const auto drives = listCdromDrives(system, nodes);
    if (drives.empty()) {
        say("no CD drive found (no /dev/cdrom, no /dev/sr*)");
        return 1;
    }
    for (const CdromDriveEntry& drive : drives) std::printf("%s\n", describeDrive(drive).c_str());
    return 0;
}

} // namespace spindl::app
