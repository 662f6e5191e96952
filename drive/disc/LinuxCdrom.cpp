#include "drive/disc/LinuxCdrom.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>
#include <vector>

namespace spindl {
namespace {

// Between the sessions of a multi-session disc (CD-Extra: audio, then a data
// session) lie the first session's lead-out (6750 sectors), the next one's
// lead-in (4500) and its first track's pregap (150): none of it can be read.
constexpr std::int64_t sessionGap = 11400;

std::size_t bytesOf(std::int64_t sectors)
{
    return static_cast<std::size_t>(sectors) * cd::bytesPerSector;
}

// The track that holds `sector` (0 <= sector < the lead-out).
const TocTrack& trackAt(const DiscToc& toc, std::int64_t sector)
{
    const auto after = std::upper_bound(toc.tracks.begin(), toc.tracks.end(), sector,
                                        [](std::int64_t s, const TocTrack& track) { return s < track.start; });
    return *(after - 1);
}

} // namespace

LinuxCdrom::LinuxCdrom(CdromSystem& system, int descriptor, std::string path, CdromCapabilities capabilities)
    : system_(system), descriptor_(descriptor), path_(std::move(path)), capabilities_(capabilities)
{
}

LinuxCdrom::~LinuxCdrom()
{
    system_.close(descriptor_);
}

TrayState LinuxCdrom::tray()
{
    std::unique_lock lock(drive_, std::try_to_lock);
    if (lock.owns_lock())
        shown_ = askDrive();
    return shown_;
}

const DiscToc* LinuxCdrom::toc()
{
    return shown_ == TrayState::loaded && disc_ ? &disc_->toc : nullptr;
}

TrayState LinuxCdrom::askDrive()
{
    CdromDriveStatus status = CdromDriveStatus::noInfo;
    if (system_.driveStatus(descriptor_, status) != 0)
        status = CdromDriveStatus::noDisc; // the drive is gone or broken: nothing to play
    switch (status) {
    case CdromDriveStatus::trayOpen: disc_.reset(); return TrayState::open;
    case CdromDriveStatus::notReady: disc_.reset(); return TrayState::settling;
    case CdromDriveStatus::noDisc: disc_.reset(); return TrayState::empty;
    case CdromDriveStatus::discOk:
    case CdromDriveStatus::noInfo: break; // a driver that cannot tell: the table of contents will
    }
    // Asked on every call, also when the disc is new, so that the change that
    // brought it is not reported again on the next call.
    bool changed = false;
    if (capabilities_.mediaChanged)
        system_.mediaChanged(descriptor_, changed); // a failure leaves it false
    if (disc_ && !changed)
        return TrayState::loaded;
    auto fresh = readDisc();
    if (!fresh) {
        disc_.reset();
        return TrayState::empty; // a blank disc, or a table of contents that makes no sense
    }
    if (!disc_ || *disc_ != *fresh) // the same disc keeps its table, and toc()'s pointer
        disc_ = std::move(fresh);
    return TrayState::loaded;
}

std::unique_ptr<LinuxCdrom::Disc> LinuxCdrom::readDisc()
{
    CdromTocHeader header;
    if (system_.tocHeader(descriptor_, header) != 0 || header.firstTrack < 1 ||
        header.lastTrack < header.firstTrack || header.lastTrack > cd::maxTracks)
        return nullptr;
    std::vector<CdromTocEntry> entries(static_cast<std::size_t>(header.lastTrack - header.firstTrack + 2));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool leadOut = i + 1 == entries.size();
        const int track = leadOut ? cdromLeadOutTrack : header.firstTrack + static_cast<int>(i);
        if (system_.tocEntry(descriptor_, track, entries[i]) != 0)
            return nullptr;
    }

    auto disc = std::make_unique<Disc>();
    disc->firstLba = entries.front().lba;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        const std::int64_t start = entries[i].lba - disc->firstLba;
        const std::int64_t end = entries[i + 1].lba - disc->firstLba;
        if (entries[i].lba < 0 || end <= start)
            return nullptr;
        disc->toc.tracks.push_back({start, end - start, !entries[i].data, entries[i].preEmphasis});
    }

    // On a multi-session disc the audio track before the last session ends a
    // session gap before it. The data track takes the gap, so that the tracks
    // stay without gaps and no read ever asks for those sectors.
    std::int64_t sessionLba = 0;
    if (system_.lastSessionStart(descriptor_, sessionLba) == 0 && sessionLba > disc->firstLba) {
        const std::int64_t sessionStart = sessionLba - disc->firstLba;
        const std::int64_t audioEnd = sessionStart - sessionGap;
        auto& tracks = disc->toc.tracks;
        for (std::size_t i = 1; i < tracks.size(); ++i) {
            TocTrack& before = tracks[i - 1];
            TocTrack& data = tracks[i];
            if (data.start == sessionStart && !data.audio && before.audio && audioEnd > before.start) {
                data.length += data.start - audioEnd;
                data.start = audioEnd;
                before.length = audioEnd - before.start;
            }
        }
    }
    return disc;
}

ReadStatus LinuxCdrom::read(std::int64_t first, int count, std::span<std::byte> out)
{
    std::fill(out.begin(), out.end(), std::byte{0});
    std::lock_guard lock(drive_);
    if (!disc_)
        return ReadStatus::noDisc;
    // Sectors outside the disc, or beyond `out`, stay silent and count as failed.
    const std::int64_t wanted = std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(out.size() / bytesOf(1)));
    const std::int64_t begin = std::max<std::int64_t>(first, 0);
    const std::int64_t end = std::min(first + wanted, disc_->toc.leadOut());
    bool failed = begin != first || end != first + count;

    for (std::int64_t sector = begin; sector < end;) {
        const TocTrack& track = trackAt(disc_->toc, sector);
        const std::int64_t runEnd = std::min(end, track.start + track.length);
        if (!track.audio) { // a data track is heard as silence
            sector = runEnd;
            continue;
        }
        const int frames = static_cast<int>(std::min<std::int64_t>(runEnd - sector, cdromMaxFramesPerRead));
        const auto chunk = out.subspan(bytesOf(sector - first), bytesOf(frames));
        switch (readChunk(sector, frames, chunk)) {
        case ReadStatus::ok: break;
        case ReadStatus::failed: failed = true; break;
        case ReadStatus::noDisc: return ReadStatus::noDisc;
        }
        sector += frames;
    }
    return failed ? ReadStatus::failed : ReadStatus::ok;
}

ReadStatus LinuxCdrom::readChunk(std::int64_t sector, int frames, std::span<std::byte> out)
{
    // CDROMREADAUDIO delivers the disc's samples as they are: 16-bit
    // little-endian stereo, the byte order DiscSource promises.
    const std::int64_t lba = disc_->firstLba + sector;
    int error = system_.readAudio(descriptor_, lba, frames, out);
    if (error != 0 && error != ENOMEDIUM)
        error = system_.readAudio(descriptor_, lba, frames, out);
    if (error == 0)
        return ReadStatus::ok;
    std::fill(out.begin(), out.end(), std::byte{0});
    return error != ENOMEDIUM && discStillThere() ? ReadStatus::failed : ReadStatus::noDisc;
}

bool LinuxCdrom::discStillThere()
{
    CdromDriveStatus status = CdromDriveStatus::noInfo;
    return system_.driveStatus(descriptor_, status) == 0 &&
           (status == CdromDriveStatus::discOk || status == CdromDriveStatus::noInfo);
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
    if (load && !capabilities_.closeTray)
        return true; // the user closes it: tray() says open until then
    const int error = load ? system_.closeTray(descriptor_) : system_.eject(descriptor_);
    if (error != 0 && !moveTrayOverScsi(load)) {
        lastError_ = std::string(load ? "cannot close the tray of " : "cannot open the tray of ") + path_ + ": " +
                     cdromErrorText(error);
        return false;
    }
    disc_.reset();
    shown_ = TrayState::settling;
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
