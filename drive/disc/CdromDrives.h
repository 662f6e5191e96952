#pragma once

#include "drive/disc/CdromSystem.h"
#include "platform/Module.h"

#include <string>
#include <vector>

namespace spindl {

// What udev says of a drive; empty where udev does not run or says nothing.
struct CdromIdentity {
    std::string model;  // maker and model, "HL-DT-ST DVDRAM GH24NSD1"
    std::string serial; // unique to the drive, "HL-DT-ST_DVDRAM_GH24NSD1_K1234567"
};

} // namespace spindl

// The udev module's entry for names: fills `out` with what udev says of the
// block device at `node`; false when it says nothing.
extern "C" bool spindl_name_cdrom(const char* node, spindl::CdromIdentity* out) noexcept;

namespace spindl {

// The names come from the udev module (libspindl-udev.so) as its media
// events do, a second entry of the same library.
inline constexpr Module<decltype(spindl_name_cdrom)> udevNamesModule{"libspindl-udev.so", "spindl_name_cdrom",
                                                                     "drive name"};

// What the system says of device nodes beyond a drive's own calls.
class DeviceNodes {
public:
    virtual ~DeviceNodes() = default;
    // The node `path` leads to, a link followed to its end ("/dev/cdrom" to
    // "/dev/sr0"); `path` itself when it is no link; empty when it leads to
    // nothing.
    virtual std::string resolve(const std::string& path) = 0;
    // What udev says of the drive at `node`.
    virtual CdromIdentity identify(const std::string& node) = 0;
};

// The system's own: the file system, and udev through its module (nothing
// is known without it). It keeps no state: any thread may use it.
DeviceNodes& linuxDeviceNodes();

// A CD drive as the player lists it.
struct CdromDriveEntry {
    std::string node;               // "/dev/sr0"
    std::vector<std::string> links; // the links that lead to it: "/dev/cdrom"
    CdromIdentity identity;
    bool audioDisc = false; // it holds a disc with an audio track
    std::string refusal;    // why it cannot be opened, "permission denied"; empty: it can
};

// The CD drives there are: the /dev/sr* in numeric order, then /dev/cdrom
// where it is no link to one of them. A link to a drive is no drive of its
// own but named with the drive it leads to. A node that opens but is no CD
// drive is left out, and so is one that is not there; a drive the user may
// not open is listed with its refusal. Each drive's tray is asked whether
// it holds an audio disc: this may block while a disc spins up, so not on
// the window's thread.
std::vector<CdromDriveEntry> listCdromDrives(CdromSystem& system, DeviceNodes& nodes);

// The entry in one line: "/dev/sr0 (/dev/cdrom): HL-DT-ST DVDRAM GH24NSD1,
// audio CD"; "CD drive" where udev names no model; the refusal where it
// cannot be opened.
std::string describeDrive(const CdromDriveEntry& drive);

// The node of the drive whose serial is `serial`, among the drives there
// are; empty when none has it.
std::string nodeOfSerial(CdromSystem& system, DeviceNodes& nodes, const std::string& serial);

} // namespace spindl
