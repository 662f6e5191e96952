#pragma once

#include "app/SourceChoice.h"
#include "drive/disc/CdromDrives.h"

#include <string>

namespace spindl::app {

// The CD drive the user chose last in the window's menu, kept in
// settingsFile(): "drive" its node, and "drive-serial" its
// serial where udev gave one, which finds it again wherever its node is
// next time.

// Keeps `drive` as the one chosen. False with `error` set to one line when
// the file could not be written.
bool rememberDrive(const CdromDriveEntry& drive, std::string& error);

// The node of the drive chosen last: the drive with the kept serial, else
// the kept node; empty when none was chosen or its drive is not there.
std::string chosenDrive(CdromSystem& system = linuxCdromSystem(), DeviceNodes& nodes = linuxDeviceNodes());

// `spindl --list-drives`: the drives, one a line (describeDrive), on
// standard output; status 0, or 1 with a line on standard error when there
// is none.
int printDrives(CdromSystem& system = linuxCdromSystem(), DeviceNodes& nodes = linuxDeviceNodes());

} // namespace spindl::app
