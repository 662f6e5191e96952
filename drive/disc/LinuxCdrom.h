#pragma once

#include "drive/disc/CdromDisc.h"
#include "drive/disc/CdromReadAhead.h"
#include "drive/disc/CdromSystem.h"
#include "drive/disc/DiscSource.h"
#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace spindl {

// A real CD drive as a disc source (Linux, <linux/cdrom.h>). Build one with
// openCdromDrive() or findCdromDrive() (CdromDiscovery.h).
//
// tray() asks the drive's status; when it sees a disc it reads the table of
// contents and CD-Text (again, readCdromDisc()) if none is held or the drive
// says the disc was changed, so a disc changed while stopped is noticed. With
// udev's media events a loaded tray is answered from the last event, without
// a system call; an open, empty or settling tray is still asked (no event
// comes when a tray without a disc moves). Without udev every tray() asks. A
// new disc gets a quiet playback speed (CDROM_SELECT_SPEED, else SET
// STREAMING). An eject button pressed while the door is locked (udev's eject
// request) opens the tray.
//
// What the user's hands do is counted (changesByHand()): tray() compares
// what it sees settled (the tray out, or in with a disc or without) with
// what it saw settled before; a change that no openTray() or closeTray()
// asked for, or a disc the drive says was changed, counts once.
//
// Sector 0 is the first track's start; data tracks are heard as silence.
// read() reads ahead, retries and conceals as CdromReadAhead says, and
// returns what it concealed.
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
    // Times the audio rate, from a new disc on (CdromReadAhead).
    static constexpr int playbackSpeed = CdromReadAhead::quietSpeed;

    // Takes over `descriptor`, an open drive at `path` of `system` (which
    // must outlive this object) with the given capabilities; closes it when
    // destroyed.
    LinuxCdrom(CdromSystem& system, int descriptor, std::string path, CdromCapabilities capabilities, Clock& clock);
    ~LinuxCdrom() override;
    LinuxCdrom(const LinuxCdrom&) = delete;
    LinuxCdrom& operator=(const LinuxCdrom&) = delete;

    TrayState tray() override;
    const DiscToc* toc() override;
    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override;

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

    // The loaded disc's titles and codes (CdromDisc::titles); empty when
    // toc() is null.
    DiscInfo info() override;

    std::uint64_t changesByHand() override { return changesByHand_; }

private:
    // What the drive was seen to hold, settled: the tray out, or in with the
    // disc's table of contents or without a disc.
    struct Seen {
        bool out = false;
        std::optional<DiscToc> disc;
    };

    TrayState askDrive();
    void setDisc(std::unique_ptr<CdromDisc> disc);
    // Counts a change by hand when `now` has settled on something else than
    // the drive was seen to hold, and no move of the player's explains it.
    void noteSettled(TrayState now);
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
    std::unique_ptr<CdromDisc> disc_;
    // Used only by tray() and the tray moves.
    TrayState shown_ = TrayState::settling;
    std::string lastError_;
    std::optional<Seen> seen_;     // none before the first settled look
    std::optional<bool> expected_; // a move the player asked for: out, or in
    bool discChanged_ = false;     // the drive told of a new disc since the last look
    std::uint64_t changesByHand_ = 0;
    // Used only by read(), holding drive_, and emptied with the disc.
    CdromReadAhead ahead_;

    // Set by udev's events (on the watch's thread) and by a read that lost
    // the disc; taken by tray().
    std::atomic<bool> changed_{false};
    std::atomic<bool> ejectRequested_{false};
    // Last, so that it stops before anything it touches goes.
    std::unique_ptr<CdromWatch> watch_;
};

} // namespace spindl
