#pragma once

#include "drive/disc/CdText.h"
#include "drive/disc/CdromSystem.h"
#include "drive/disc/DiscSource.h"
#include "platform/Clock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace spindl {

// A real CD drive as a disc source (Linux, <linux/cdrom.h>). Build one with
// openCdromDrive() or findCdromDrive() (CdromDiscovery.h).
//
// tray() asks the drive's status; when it sees a disc it reads the table of
// contents (again) if none is held or the drive says the disc was changed,
// so a disc changed while stopped is noticed. With udev's media events a
// loaded tray is answered from the last event, without a system call; an
// open, empty or settling tray is still asked (no event comes when a tray
// without a disc moves). Without udev every tray() asks. A new disc gets a
// quiet playback speed (CDROM_SELECT_SPEED, else SET STREAMING), and its
// CD-Text and catalogue number are read. An eject button pressed while the
// door is locked (udev's eject request) opens the tray.
//
// Sector 0 is the first track's start; data tracks are marked and heard as
// silence. read() reads ahead: a call that finds its first sector not yet
// read reads up to 75 sectors (a second of sound, within its track) at once,
// and the calls after it take from those, so the drive reads at a steady
// pace and, while nobody asks (a pause), not at all and can spin down.
// A read that fails is read again sector by sector, each up to
// attemptsPerSector times, with READ CD and its C2 error pointers where the
// drive gives them, all within 9/10 of the time the sound of the read lasts
// on `clock`: so reading never falls behind playing, however slow a damaged
// disc reads. A sector that still fails is concealed: a few flagged samples
// or a lone sector are interpolated across, a longer stretch is silent (and
// ReadStatus::concealed). Each stretch of concealed sectors is reported once,
// with its track and time, through `report` (on the reading thread, which
// holds the drive meanwhile: it must not call back into the source).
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
    using Reporter = std::function<void(const std::string& line)>;

    static constexpr int attemptsPerSector = 3;
    // Times the audio rate: quiet, with room to read a bad stretch again.
    static constexpr int playbackSpeed = 4;

    LinuxCdrom(CdromSystem& system, int descriptor, std::string path, CdromCapabilities capabilities,
               Clock& clock, Reporter report = {});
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

    // The loaded disc's CD-Text and catalogue number (from CDROM_GET_MCN,
    // else the CD-Text), its tracks in the order of toc(): tracks[0] is the
    // table's first track, whatever number the disc gives it. Empty when
    // toc() is null.
    DiscInfo info() override;

private:
    struct Disc {
        DiscToc toc;
        std::int64_t firstLba = 0; // the LBA of sector 0
        DiscInfo titles;
        friend bool operator==(const Disc&, const Disc&) = default;
    };

    // How a sector read on its own came out.
    enum class Sector { unread, good, flagged, bad, noDisc };

    TrayState askDrive();
    std::unique_ptr<Disc> readDisc();
    void readTitles(Disc& disc, int firstTrack);
    void setDisc(std::unique_ptr<Disc> disc);
    void setQuietSpeed();
    ReadStatus readAhead(std::int64_t sector, std::int64_t trackEnd);
    Sector readSector(std::int64_t sector, std::span<std::byte> out, std::span<std::uint8_t> c2);
    void conceal(const std::vector<Sector>& sectors, const std::vector<std::uint8_t>& c2);
    void reportStretches();
    bool discStillThere();
    bool moveTray(bool load);
    bool moveTrayOverScsi(bool load);

    CdromSystem& system_;
    const int descriptor_;
    const std::string path_;
    const CdromCapabilities capabilities_;
    Clock& clock_;
    const Reporter report_;

    // Every system call on descriptor_ and every change of disc_ hold it.
    std::mutex drive_;
    // The loaded disc; null unless the drive was last seen with a disc.
    // Changed only by tray() and the tray moves, which never run together.
    std::unique_ptr<Disc> disc_;
    // Used only by tray() and the tray moves.
    TrayState shown_ = TrayState::settling;
    std::string lastError_;

    // Used only by read(), holding drive_, and emptied with the disc.
    struct ReadAhead {
        std::int64_t first = 0; // sector
        int count = 0;
        std::vector<std::byte> bytes;
        std::vector<bool> concealed; // by sector
    } ahead_;
    // The last stereo frame read, and the sector after it: the start of an
    // interpolation across a sector at the front of the next read.
    std::array<std::int16_t, 2> lastFrame_{};
    std::int64_t lastFrameEnd_ = -1;
    // The sector after the last concealed one: a stretch going on from there
    // is not reported again.
    std::int64_t stretchEnd_ = -1;
    enum class C2 { unknown, given, none } c2_ = C2::unknown;
    // The longest a failed sector took to read again on this disc.
    Milliseconds slowestAttempt_{0};

    // Set by udev's events (on the watch's thread) and by a read that lost
    // the disc; taken by tray().
    std::atomic<bool> changed_{false};
    std::atomic<bool> ejectRequested_{false};
    // Last, so that it stops before anything it touches goes.
    std::unique_ptr<CdromWatch> watch_;
};

} // namespace spindl
