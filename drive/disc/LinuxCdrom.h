#pragma once

#include "drive/disc/CdromSystem.h"
#include "drive/disc/DiscSource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace spindl {

// A real CD drive as a disc source (Linux, <linux/cdrom.h>). Build one with
// openCdromDrive() or findCdromDrive() (CdromDiscovery.h).
//
// tray() asks the drive's status; when it sees a disc it reads the table of
// contents (again) if none is held or the drive says the disc was changed,
// so a disc changed while stopped is noticed. Sector 0 is the first track's
// start; data tracks are marked and heard as silence. read() reads at most
// 75 sectors a system call; a failed call is tried once more, then its
// sectors are heard as silence and skipped (ReadStatus::failed).
//
// Threads, as DiscSource says. The drive's one descriptor is shared by both
// threads, and every system call on it is made holding one mutex, which also
// guards the table of contents. read() holds it for its whole call; tray()
// only tries to take it: while a read is in flight it answers what it saw
// last instead of waiting behind a read that a damaged disc can stretch to
// seconds. (The kernel would serialise the ioctls of one drive anyway; the
// mutex keeps the window thread from ever waiting for them, and the table of
// contents from changing under a read.)
class LinuxCdrom final : public DiscSource {
public:
    // Takes over `descriptor`, an open drive at `path` of `system` (which
    // must outlive this object) with the given capabilities; closes it when
    // destroyed.
    LinuxCdrom(CdromSystem& system, int descriptor, std::string path, CdromCapabilities capabilities);
    ~LinuxCdrom() override;
    LinuxCdrom(const LinuxCdrom&) = delete;
    LinuxCdrom& operator=(const LinuxCdrom&) = delete;

    TrayState tray() override;
    const DiscToc* toc() override;
    ReadStatus read(std::int64_t first, int count, std::span<std::byte> out) override;

    // openTray() ejects (CDROMEJECT); when the kernel refuses, for instance
    // because another program holds the drive, it asks the drive itself over
    // SG_IO (START STOP UNIT, returning at once). closeTray() likewise. A
    // drive that cannot pull its tray in (slot-in, or a tray pushed in by
    // hand) is not asked: closeTray() takes the command and the tray stays
    // open until the user closes it, which tray() then notices.
    bool openTray() override;
    bool closeTray() override;
    std::string lastError() const override { return lastError_; }

    // The device node, "/dev/sr0".
    const std::string& path() const { return path_; }

private:
    struct Disc {
        DiscToc toc;
        std::int64_t firstLba = 0; // the LBA of sector 0
        friend bool operator==(const Disc&, const Disc&) = default;
    };

    TrayState askDrive();
    std::unique_ptr<Disc> readDisc();
    ReadStatus readChunk(std::int64_t sector, int frames, std::span<std::byte> out);
    bool discStillThere();
    bool moveTray(bool load);
    bool moveTrayOverScsi(bool load);

    CdromSystem& system_;
    const int descriptor_;
    const std::string path_;
    const CdromCapabilities capabilities_;

    // Every system call on descriptor_ and every change of disc_ hold it.
    std::mutex drive_;
    // The loaded disc; null unless the drive was last seen with a disc.
    // Changed only by tray() and the tray moves, which never run together.
    std::unique_ptr<Disc> disc_;
    // Used only by tray() and the tray moves.
    TrayState shown_ = TrayState::settling;
    std::string lastError_;
};

} // namespace spindl
