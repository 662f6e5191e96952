#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace spindl {

// What a CD drive says about its tray (CDROM_DRIVE_STATUS).
enum class CdromDriveStatus {
    noInfo,   // the driver cannot tell
    noDisc,   // closed, empty
    trayOpen, // the tray is out (a slot-in drive: nothing in the slot)
    notReady, // the tray moves or the disc spins up
    discOk,   // closed, a disc is ready
};

// What a drive can do (CDROM_GET_CAPABILITY), as far as the player asks,
// and the most one SCSI command may move to or from it (BLKSECTGET).
struct CdromCapabilities {
    bool openTray = false;                   // it can eject
    bool closeTray = false;                  // it can pull its tray in (a slot-in drive cannot)
    bool mediaChanged = false;               // it can tell that the disc was changed
    std::size_t largestTransfer = 64 * 1024; // bytes
};

// The table of contents' first and last track numbers (CDROMREADTOCHDR).
struct CdromTocHeader {
    int firstTrack = 0;
    int lastTrack = 0;
};

// One entry of the table of contents in LBA form (CDROMREADTOCENTRY): LBA 0
// is the start of the program area.
struct CdromTocEntry {
    std::int64_t lba = 0;
    bool data = false;        // a data track, not audio
    bool preEmphasis = false; // audio recorded with pre-emphasis (the control field's bit 0)
};

// The track number that asks tocEntry() for the lead-out.
inline constexpr int cdromLeadOutTrack = 0xAA;

// The most sectors one readAudio() call may ask for.
inline constexpr int cdromMaxFramesPerRead = 75;

// The C2 error pointers of one sector: a bit for each of its 2352 bytes, the
// first byte's in the high bit of the first pointer byte; set where the
// drive could not correct the byte.
inline constexpr int cdromC2BytesPerSector = 294;

// What udev says happened to a drive.
enum class CdromEvent {
    mediaChanged, // a disc went or came (the tray moved with a disc, a disc spun up)
    ejectRequest, // the eject button was pressed while the door was locked
};

// A watch on a drive's udev events; destroying it stops the watch, and no
// call of its callback runs or follows once the destructor has returned.
class CdromWatch {
public:
    virtual ~CdromWatch() = default;
};

// The few system calls that reach a CD drive on Linux, each the one
// ioctl of <linux/cdrom.h> (or SG_IO) that it names, with the kernel's
// structures kept out of sight. LinuxCdrom is written against this; its tests
// put a simulated drive behind it.
//
// Every call returns 0 on success or an errno value (EACCES, ENOENT, EIO,
// ENOMEDIUM, EBUSY, ...); outputs are set only on success. Every call but
// open() and deviceNames() takes a descriptor that open() returned and
// close() has not closed yet.
//
// Threads: the calls on one descriptor may come from different threads, one
// at a time; calls on different descriptors may run at the same time. (The
// kernel itself serialises the ioctls of one drive, so a call may wait for
// another thread's call on the same drive to finish.)
class CdromSystem {
public:
    virtual ~CdromSystem() = default;

    // Opens `path` with O_NONBLOCK, which succeeds with the tray open or no
    // disc in it, and sets `descriptor`: for reading and writing where the
    // node lets it (the kernel passes SET STREAMING and PREVENT ALLOW MEDIUM
    // REMOVAL only from a descriptor open for writing), else read-only.
    virtual int open(const std::string& path, int& descriptor) = 0;

    // Closes a descriptor that open() returned. Never fails.
    virtual void close(int descriptor) = 0;

    // The names of the entries of /dev ("sr0", "null", ...), without the
    // directory, in any order. Empty when /dev cannot be read.
    virtual std::vector<std::string> deviceNames() = 0;

    // CDROM_GET_CAPABILITY, and BLKSECTGET for the largest transfer (kept
    // at its default where the driver does not tell). Fails (ENOTTY, EINVAL)
    // on anything that is not a CD drive.
    virtual int capabilities(int descriptor, CdromCapabilities& out) = 0;

    // CDROM_DRIVE_STATUS for the drive's current slot.
    virtual int driveStatus(int descriptor, CdromDriveStatus& out) = 0;

    // CDROM_MEDIA_CHANGED for the current slot: `changed` is true once after
    // the disc was changed, then false until it is changed again.
    virtual int mediaChanged(int descriptor, bool& changed) = 0;

    // CDROMREADTOCHDR. Fails on a blank disc.
    virtual int tocHeader(int descriptor, CdromTocHeader& out) = 0;

    // CDROMREADTOCENTRY in LBA form for track `track` (firstTrack to
    // lastTrack of the header) or cdromLeadOutTrack.
    virtual int tocEntry(int descriptor, int track, CdromTocEntry& out) = 0;

    // CDROMMULTISESSION in LBA form: where the disc's last session starts;
    // 0 for a disc of one session.
    virtual int lastSessionStart(int descriptor, std::int64_t& lba) = 0;

    // CDROMREADAUDIO in LBA form: reads `frames` (1 to cdromMaxFramesPerRead)
    // sectors from `lba` into `out`, which holds at least frames * 2352
    // bytes, as the drive delivers them (16-bit little-endian stereo). Blocks
    // until the drive is done, which can take seconds on a damaged disc. On
    // failure `out` may hold anything.
    virtual int readAudio(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out) = 0;

    // CDROMEJECT. The kernel refuses it (EBUSY) while another program has
    // the drive open or keeps its door locked. Returns when the tray is out.
    virtual int eject(int descriptor) = 0;

    // CDROMCLOSETRAY. Returns when the tray is in.
    virtual int closeTray(int descriptor) = 0;

    // SG_IO: sends one SCSI command of 6 to 16 bytes with no data phase.
    // Fails with EIO when the drive answers with an error status.
    virtual int scsiCommand(int descriptor, std::span<const std::uint8_t> command) = 0;

    // READ CD over SG_IO, audio sectors with their C2 error pointers: as
    // readAudio(), and `c2` (at least frames * cdromC2BytesPerSector bytes)
    // gets the pointers. A drive may deliver sectors it could not fully
    // correct this way, with their bad bytes flagged, where readAudio() fails.
    // One command: frames * (2352 + cdromC2BytesPerSector) bytes must not
    // pass the largest transfer. EOPNOTSUPP when the drive gives no C2
    // pointers (or takes no READ CD, or the driver no SG_IO).
    virtual int readAudioWithC2(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out,
                                std::span<std::uint8_t> c2) = 0;

    // CDROM_SELECT_SPEED: reading at `speed` times the audio rate (0: the
    // fastest the drive can). Fails (EINVAL, ENOSYS) on a drive without
    // speed control.
    virtual int selectSpeed(int descriptor, int speed) = 0;

    // SET STREAMING over SG_IO: asks the drive to read the LBAs 0 to
    // `lastLba` at `kilobytesPerSecond`; what drives without
    // CDROM_SELECT_SPEED often take instead.
    virtual int setStreaming(int descriptor, std::int64_t lastLba, int kilobytesPerSecond) = 0;

    // READ TOC/PMA/ATIP format 5 over SG_IO: the disc's CD-Text packs (18
    // bytes each), without the 4-byte header. Fails (EIO) on a disc without
    // CD-Text.
    virtual int readCdText(int descriptor, std::vector<std::uint8_t>& packs) = 0;

    // CDROM_GET_MCN: the disc's media catalogue number, 13 digits; empty for
    // a disc without one.
    virtual int catalogue(int descriptor, std::string& number) = 0;

    // Watches the drive at `path` through udev and calls `onEvent` for each
    // media event, from a thread of its own, until the watch is destroyed.
    // Null when there are no events to be had (no udev module, as in a
    // build without libudev; no udev running; not a block device): the
    // caller then asks the drive itself.
    virtual std::unique_ptr<CdromWatch> watch(const std::string& path, std::function<void(CdromEvent)> onEvent) = 0;
};

// The system's one line for an errno value that these calls return, in
// lower case: "permission denied", "no such file or directory".
std::string cdromErrorText(int error);

// The real calls (LinuxCdromSystem.cpp). It keeps no state: any thread may
// use it, and it lives as long as the program.
CdromSystem& linuxCdromSystem();

} // namespace spindl
