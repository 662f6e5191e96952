#include "drive/disc/LinuxCdrom.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace spindl {
namespace {

// Between the sessions of a multi-session disc (CD-Extra: audio, then a data
// session) lie the first session's lead-out (6750 sectors), the next one's
// lead-in (4500) and its first track's two-second pregap: none of it can be
// read.
constexpr std::int64_t sessionGap = 6750 + 4500 + cd::leadInFrames;

std::size_t bytesOf(std::int64_t sectors)
{
    return static_cast<std::size_t>(sectors) * cd::bytesPerSector;
}

// One second of audio from the disc is 176.4 kB.
constexpr int kilobytesPerSecondAt1x = 176;

std::int16_t sampleAt(std::span<const std::byte> bytes, std::size_t index)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[index * 2]) |
                                     static_cast<std::uint16_t>(static_cast<std::uint16_t>(bytes[index * 2 + 1]) << 8));
}

void putSample(std::span<std::byte> bytes, std::size_t index, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    bytes[index * 2] = static_cast<std::byte>(bits & 0xFF);
    bytes[index * 2 + 1] = static_cast<std::byte>(bits >> 8);
}

// Replaces the samples `bad` marks (16-bit stereo in `bytes`) with a straight
// line between the good ones each side of them, channel by channel. `before`
// is the frame before the first, if known; a run at the end holds its start.
void interpolate(std::span<std::byte> bytes, const std::vector<bool>& bad, const std::int16_t* before)
{
    const std::size_t frames = bytes.size() / 4;
    for (std::size_t channel = 0; channel < 2; ++channel) {
        for (std::size_t frame = 0; frame < frames;) {
            if (!bad[frame * 2 + channel]) {
                ++frame;
                continue;
            }
            std::size_t end = frame;
            while (end < frames && bad[end * 2 + channel]) ++end;
            const bool hasLeft = frame > 0 || before;
            const bool hasRight = end < frames;
            const double left = frame > 0 ? sampleAt(bytes, (frame - 1) * 2 + channel)
                                : before  ? before[channel]
                                          : 0.0;
            const double right = hasRight ? sampleAt(bytes, end * 2 + channel) : left;
            const double from = hasLeft ? left : right;
            const double steps = static_cast<double>(end - frame + 1);
            for (std::size_t k = frame; k < end; ++k) {
                const double t = static_cast<double>(k - frame + 1) / steps;
                putSample(bytes, k * 2 + channel, static_cast<std::int16_t>(std::lround(from + (right - from) * t)));
            }
            frame = end;
        }
    }
}

} // namespace

LinuxCdrom::LinuxCdrom(CdromSystem& system, int descriptor, std::string path, CdromCapabilities capabilities,
                       Clock& clock, Reporter report)
    : system_(system), descriptor_(descriptor), path_(std::move(path)), capabilities_(capabilities), clock_(clock),
      report_(std::move(report))
{
    watch_ = system_.watch(path_, [this](CdromEvent event) {
        if (event == CdromEvent::ejectRequest)
            ejectRequested_ = true;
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
    if (!lock.owns_lock())
        return shown_;
    // With events, a loaded tray stays loaded until one comes.
    const bool told = changed_.exchange(false);
    if (watch_ && shown_ == TrayState::loaded && !told)
        return shown_;
    if (ejectRequested_.exchange(false)) {
        // The user pressed the button: the door opens as on a player.
        moveTrayOverScsi(false);
        setDisc(nullptr);
        return shown_ = TrayState::settling;
    }
    shown_ = askDrive();
    return shown_;
}

const DiscToc* LinuxCdrom::toc()
{
    return shown_ == TrayState::loaded && disc_ ? &disc_->toc : nullptr;
}

DiscInfo LinuxCdrom::info()
{
    return shown_ == TrayState::loaded && disc_ ? disc_->titles : DiscInfo{};
}

void LinuxCdrom::setDisc(std::unique_ptr<Disc> disc)
{
    disc_ = std::move(disc);
    ahead_.count = 0;
    lastFrameEnd_ = -1;
    stretchEnd_ = -1;
    slowestAttempt_ = Milliseconds(0);
}

void LinuxCdrom::setQuietSpeed()
{
    if (system_.selectSpeed(descriptor_, playbackSpeed) == 0)
        return;
    // A drive that cannot do it or refuses: playing goes on at its own speed.
    system_.setStreaming(descriptor_, disc_->firstLba + disc_->toc.leadOut() - 1,
                         playbackSpeed * kilobytesPerSecondAt1x);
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
    if (capabilities_.mediaChanged)
        system_.mediaChanged(descriptor_, changed); // a failure leaves it false
    if (disc_ && !changed)
        return TrayState::loaded;
    auto fresh = readDisc();
    if (!fresh) {
        setDisc(nullptr);
        return TrayState::empty; // a blank disc, or a table of contents that makes no sense
    }
    if (!disc_ || *disc_ != *fresh) { // the same disc keeps its table, and toc()'s pointer
        setDisc(std::move(fresh));
        setQuietSpeed();
    }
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
    disc->toc.firstAddress = disc->firstLba;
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
                disc->toc.laterSession = i;
            }
        }
    }
    readTitles(*disc, header.firstTrack);
    return disc;
}

void LinuxCdrom::readTitles(Disc& disc, int firstTrack)
{
    std::vector<std::uint8_t> packs;
    DiscInfo text;
    if (system_.readCdText(descriptor_, packs) == 0)
        text = decodeCdText(packs);
    // The disc numbers the tracks of its CD-Text; the table counts from its first.
    DiscInfo& titles = disc.titles;
    titles = text;
    titles.tracks.assign(disc.toc.tracks.size(), TrackInfo{});
    for (std::size_t i = 0; i < titles.tracks.size(); ++i) {
        const std::size_t number = static_cast<std::size_t>(firstTrack) + i;
        if (number >= 1 && number <= text.tracks.size())
            titles.tracks[i] = text.tracks[number - 1];
    }
    std::string catalogue;
    if (system_.catalogue(descriptor_, catalogue) == 0 && !catalogue.empty())
        titles.catalog = catalogue;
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
    const bool outside = begin != first || end != first + count;
    bool concealed = false;

    for (std::int64_t sector = begin; sector < end;) {
        const TocTrack& track = disc_->toc.tracks[disc_->toc.trackAt(sector)];
        const std::int64_t trackEnd = track.start + track.length;
        const std::int64_t runEnd = std::min(end, trackEnd);
        if (!track.audio) { // a data track is heard as silence
            sector = runEnd;
            continue;
        }
        if (sector < ahead_.first || sector >= ahead_.first + ahead_.count) {
            if (readAhead(sector, trackEnd) == ReadStatus::noDisc) {
                changed_ = true; // tray() asks the drive, events or not
                return ReadStatus::noDisc;
            }
        }
        const std::int64_t taken = std::min(runEnd, ahead_.first + ahead_.count) - sector;
        const auto from = ahead_.bytes.begin() + static_cast<std::ptrdiff_t>(bytesOf(sector - ahead_.first));
        std::copy(from, from + static_cast<std::ptrdiff_t>(bytesOf(taken)),
                  out.begin() + static_cast<std::ptrdiff_t>(bytesOf(sector - first)));
        for (std::int64_t s = sector; s < sector + taken; ++s)
            concealed = concealed || ahead_.concealed[static_cast<std::size_t>(s - ahead_.first)];
        sector += taken;
    }
    return outside ? ReadStatus::failed : concealed ? ReadStatus::concealed : ReadStatus::ok;
}

ReadStatus LinuxCdrom::readAhead(std::int64_t sector, std::int64_t trackEnd)
{
    // CDROMREADAUDIO delivers the disc's samples as they are: 16-bit
    // little-endian stereo, the byte order DiscSource promises.
    const Milliseconds started = clock_.now();
    const int frames = static_cast<int>(std::min<std::int64_t>(trackEnd - sector, cdromMaxFramesPerRead));
    ahead_.first = sector;
    ahead_.count = 0;
    ahead_.bytes.resize(bytesOf(frames));
    ahead_.concealed.assign(static_cast<std::size_t>(frames), false);
    const std::int64_t lba = disc_->firstLba + sector;
    const int error = system_.readAudio(descriptor_, lba, frames, ahead_.bytes);
    if (error == ENOMEDIUM || (error != 0 && !discStillThere()))
        return ReadStatus::noDisc;

    if (error != 0) {
        // Sector by sector, in passes, as long as reading stays ahead of
        // playing: the sound of the read lasts frames / 75 s.
        const Milliseconds budget(cd::millisecondsOf(std::int64_t{frames} * 9) / 10);
        std::vector<Sector> sectors(static_cast<std::size_t>(frames), Sector::unread);
        std::vector<std::uint8_t> c2(static_cast<std::size_t>(frames) * cdromC2BytesPerSector);
        for (int attempt = 0; attempt < attemptsPerSector; ++attempt) {
            for (std::size_t i = 0; i < sectors.size(); ++i) {
                if (sectors[i] == Sector::good)
                    continue;
                // An attempt may take as long as the slowest failed one so far.
                const Milliseconds attemptFrom = clock_.now();
                if (attemptFrom - started + slowestAttempt_ >= budget)
                    break;
                const Sector got = readSector(lba + static_cast<std::int64_t>(i),
                                              std::span(ahead_.bytes).subspan(bytesOf(static_cast<std::int64_t>(i)), bytesOf(1)),
                                              std::span(c2).subspan(i * cdromC2BytesPerSector, cdromC2BytesPerSector));
                if (got == Sector::noDisc)
                    return ReadStatus::noDisc;
                if (got != Sector::good)
                    slowestAttempt_ = std::max(slowestAttempt_, clock_.now() - attemptFrom);
                sectors[i] = got;
            }
        }
        conceal(sectors, c2);
    }
    ahead_.count = frames;
    reportStretches();
    const std::size_t last = bytesOf(frames) / 2 - 2;
    lastFrame_ = {sampleAt(ahead_.bytes, last), sampleAt(ahead_.bytes, last + 1)};
    lastFrameEnd_ = sector + frames;
    return ReadStatus::ok;
}

LinuxCdrom::Sector LinuxCdrom::readSector(std::int64_t lba, std::span<std::byte> out, std::span<std::uint8_t> c2)
{
    auto outcome = [](int error) { return error == 0 ? Sector::good : error == ENOMEDIUM ? Sector::noDisc : Sector::bad; };
    if (c2_ != C2::none) {
        const int error = system_.readAudioWithC2(descriptor_, lba, 1, out, c2);
        if (error != EOPNOTSUPP) {
            c2_ = C2::given;
            if (error != 0)
                return outcome(error);
            return std::all_of(c2.begin(), c2.end(), [](std::uint8_t bits) { return bits == 0; }) ? Sector::good
                                                                                                   : Sector::flagged;
        }
        c2_ = C2::none;
    }
    return outcome(system_.readAudio(descriptor_, lba, 1, out));
}

void LinuxCdrom::conceal(const std::vector<Sector>& sectors, const std::vector<std::uint8_t>& c2)
{
    const std::span<std::byte> bytes(ahead_.bytes);
    std::vector<bool> bad(bytes.size() / 2, false);
    constexpr std::size_t samplesPerSector = cd::bytesPerSector / 2;
    for (std::size_t i = 0; i < sectors.size();) {
        if (sectors[i] == Sector::good) {
            ++i;
            continue;
        }
        ahead_.concealed[i] = true;
        if (sectors[i] == Sector::flagged) {
            // Only the samples with a flagged byte.
            for (std::size_t byte = 0; byte < cd::bytesPerSector; ++byte)
                if ((c2[i * cdromC2BytesPerSector + byte / 8] & (0x80 >> (byte % 8))) != 0)
                    bad[i * samplesPerSector + byte / 2] = true;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < sectors.size() && (sectors[end] == Sector::bad || sectors[end] == Sector::unread)) ++end;
        if (end - i == 1) {
            std::fill_n(bad.begin() + static_cast<std::ptrdiff_t>(i * samplesPerSector), samplesPerSector, true);
        } else {
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(i * cd::bytesPerSector),
                      bytes.begin() + static_cast<std::ptrdiff_t>(end * cd::bytesPerSector), std::byte{0});
        }
        for (std::size_t k = i; k < end; ++k) ahead_.concealed[k] = true;
        i = end;
    }
    interpolate(bytes, bad, lastFrameEnd_ == ahead_.first ? lastFrame_.data() : nullptr);
}

void LinuxCdrom::reportStretches()
{
    for (std::size_t i = 0; i < ahead_.concealed.size();) {
        if (!ahead_.concealed[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < ahead_.concealed.size() && ahead_.concealed[end]) ++end;
        const std::int64_t from = ahead_.first + static_cast<std::int64_t>(i);
        if (from != stretchEnd_ && report_) {
            const std::size_t index = disc_->toc.trackAt(from);
            const TocTrack& track = disc_->toc.tracks[index];
            const auto number = static_cast<int>(index) + 1;
            report_("cannot read track " + std::to_string(number) + " at " + cd::minutesSecondsText(from - track.start) + " of the disc in " +
                    path_ + "; the sound there is concealed");
        }
        stretchEnd_ = ahead_.first + static_cast<std::int64_t>(end);
        i = end;
    }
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
    setDisc(nullptr);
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
