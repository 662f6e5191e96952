#include "drive/disc/LinuxCdrom.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace spindl {

LinuxCdrom::LinuxCdrom(CdromSystem& system, int descriptor, std::string path, CdromCapabilities capabilities,
                       Clock& clock)
    : system_(system),
      descriptor_(descriptor),
      path_(std::move(path)),
      capabilities_(capabilities),
      ahead_(system, descriptor, capabilities, clock)
{
    watch_ = system_.watch(path_, [this](CdromEvent event) {
        if (event == CdromEvent::ejectRequest) ejectRequested_ = true;
        changed_ = true;
    });
}

LinuxCdrom::~LinuxCdrom()
{
    watch_.reset();
    system_.close(descriptor_);
}

TrayState LinuxCdrom::tray()
{
    std::unique_lock lock(drive_, std::try_to_lock);
    if (!lock.owns_lock()) return shown_;
    // With events, a loaded tray stays loaded until one comes.
    const bool told = changed_.exchange(false);
    if (watch_ && shown_ == TrayState::loaded && !told) return shown_;
    if (ejectRequested_.exchange(false)) {
        // The user pressed the button: the door opens as on a player, and
        // the tray comes out by the user's hand.
        moveTrayOverScsi(false);
        setDisc(nullptr);
        return shown_ = TrayState::settling;
    }
    shown_ = askDrive();
    noteSettled(shown_);
    return shown_;
}

void LinuxCdrom::noteSettled(TrayState now)
{
    if (now == TrayState::settling) return;
    const bool out = now == TrayState::open;
    const DiscToc* disc = now == TrayState::loaded ? &disc_->toc : nullptr;
    const bool discChanged = std::exchange(discChanged_, false);
    const std::optional<bool> asked = std::exchange(expected_, std::nullopt);
    if (seen_) {
        const bool same = seen_->out == out && (disc ? seen_->disc == *disc : !seen_->disc);
        if ((!same || (discChanged && disc)) && asked != out) ++changesByHand_;
    } else {
        seen_.emplace();
    }
    // Updated in place, the table copied only where a disc is in.
    seen_->out = out;
    if (disc)
        seen_->disc = *disc;
    else
        seen_->disc.reset();
}

const DiscToc* LinuxCdrom::toc()
{
    return shown_ == TrayState::loaded && disc_ ? &disc_->toc : nullptr;
}

DiscInfo LinuxCdrom::info()
{
    return shown_ == TrayState::loaded && disc_ ? disc_->titles : DiscInfo{};
}

void LinuxCdrom::setDisc(std::unique_ptr<CdromDisc> disc)
{
    disc_ = std::move(disc);
    if (disc_)
        ahead_.newDisc(disc_->firstLba, disc_->firstLba + disc_->toc.leadOut() - 1);
    else
        ahead_.noDisc();
}

TrayState LinuxCdrom::askDrive()
{
    CdromDriveStatus status = CdromDriveStatus::noInfo;
    if (system_.driveStatus(descriptor_, status) != 0)
        status = CdromDriveStatus::noDisc; // the drive is gone or broken: nothing to play
    switch (status) {
    case CdromDriveStatus::trayOpen: setDisc(nullptr); return TrayState::open;
    case CdromDriveStatus::notReady: setDisc(nullptr); return TrayState::settling;
    case CdromDriveStatus::noDisc: setDisc(nullptr); return TrayState::empty;
    case CdromDriveStatus::discOk:
    case CdromDriveStatus::noInfo: break; // a driver that cannot tell: the table of contents will
    }
    // Asked on every call, also when the disc is new, so that the change that
    // brought it is not reported again on the next call.
    bool changed = false;
    if (capabilities_.mediaChanged) system_.mediaChanged(descriptor_, changed); // a failure leaves it false
    discChanged_ = discChanged_ || changed;
    if (disc_ && !changed) return TrayState::loaded;
    auto fresh = readCdromDisc(system_, descriptor_);
    if (!fresh) {
        setDisc(nullptr);
        return TrayState::empty; // a blank disc, or a table of contents that makes no sense
    }
    if (!disc_ || *disc_ != *fresh) // the same disc keeps its table, and toc()'s pointer
        setDisc(std::make_unique<CdromDisc>(std::move(*fresh)));
    return TrayState::loaded;
}

ReadResult LinuxCdrom::read(std::int64_t first, int count, std::span<std::byte> out)
{
    std::fill(out.begin(), out.end(), std::byte{0});
    std::lock_guard lock(drive_);
    if (!disc_) return ReadResult::withoutDisc();
    // Sectors outside the disc, or beyond `out`, stay silent and unreadable.
    const std::int64_t wanted =
        std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(out.size() / cd::bytesPerSector));
    const std::int64_t begin = std::max<std::int64_t>(first, 0);
    const std::int64_t end = std::max(begin, std::min(first + wanted, disc_->toc.leadOut()));
    ReadResult result;
    result.add(first, std::min(begin, first + count) - first, false);

    for (std::int64_t sector = begin; sector < end;) {
        const TocTrack& track = disc_->toc.tracks[disc_->toc.trackAt(sector)];
        const std::int64_t trackEnd = track.start + track.length;
        const std::int64_t runEnd = std::min(end, trackEnd);
        if (!track.audio) { // a data track is heard as silence
            sector = runEnd;
            continue;
        }
        const auto place = out.subspan(static_cast<std::size_t>(sector - first) * cd::bytesPerSector);
        const std::int64_t taken = ahead_.take(sector, runEnd, trackEnd, place, result);
        if (taken == 0) {
            changed_ = true; // tray() asks the drive, events or not
            return ReadResult::withoutDisc();
        }
        sector += taken;
    }
    result.add(end, first + count - end, false);
    return result;
}

bool LinuxCdrom::openTray()
{
    return moveTray(false);
}

bool LinuxCdrom::closeTray()
{
    return moveTray(true);
}

bool LinuxCdrom::moveTray(bool load)
{
    std::lock_guard lock(drive_);
    lastError_.clear();
    if (load && !capabilities_.closeTray) return true; // the user closes it: tray() says open until then
    const int error = load ? system_.closeTray(descriptor_) : system_.eject(descriptor_);
    if (error != 0 && !moveTrayOverScsi(load)) {
        lastError_ = std::string(load ? "cannot close the tray of " : "cannot open the tray of ") + path_ + ": " +
                     cdromErrorText(error);
        return false;
    }
    setDisc(nullptr);
    shown_ = TrayState::settling;
    expected_ = !load;
    return true;
}

bool LinuxCdrom::moveTrayOverScsi(bool load)
{
    if (!load) {
        // PREVENT ALLOW MEDIUM REMOVAL, allowing: undoes a lock that another
        // program left. A drive that refuses it may still eject.
        const std::array<std::uint8_t, 6> allowRemoval{0x1E, 0, 0, 0, 0, 0};
        system_.scsiCommand(descriptor_, allowRemoval);
    }
    // START STOP UNIT with Immed (returns at once; tray() says settling while
    // the tray moves), LoEj (move the tray) and Start (load) or not (eject).
    const std::array<std::uint8_t, 6> startStop{0x1B, 0x01, 0, 0, static_cast<std::uint8_t>(load ? 0x03 : 0x02), 0};
    return system_.scsiCommand(descriptor_, startStop) == 0;
}

} // namespace spindl
