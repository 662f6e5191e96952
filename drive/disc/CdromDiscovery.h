#pragma once

#include "drive/disc/CdromSystem.h"
#include "drive/disc/LinuxCdrom.h"

#include <memory>
#include <string>
#include <vector>

namespace spindl {

// Opens the CD drive at `path` (one the user named, "/dev/sr1"): the node
// must open and answer the capability query. The drive reads on `clock`
// (LinuxCdrom). Null when it cannot be used, with `error` set to one line
// that names the device:
//   "cannot open /dev/sr0: permission denied (add yourself to the cdrom group)"
//   "cannot open /dev/sr1: no such file or directory"
//   "cannot open /dev/sda: not a CD drive"
std::unique_ptr<LinuxCdrom> openCdromDrive(CdromSystem& system, const std::string& path, Clock& clock,
                                           std::string& error);

// The nodes where CD drives are looked for: /dev/cdrom, then the /dev/sr*
// there are, /dev/sr0, /dev/sr1, ... in numeric order.
std::vector<std::string> cdromCandidates(CdromSystem& system);

// The first usable drive of cdromCandidates(). Null when none can be used, with `error` set to one line:
// the first refusal of permission if there was one (the user can mend that),
// else the first other failure, else that there is no drive at all.
std::unique_ptr<LinuxCdrom> findCdromDrive(CdromSystem& system, Clock& clock, std::string& error);

} // namespace spindl
