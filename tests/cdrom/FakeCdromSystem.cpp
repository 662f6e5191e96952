/*
 * Answers the CdromSystem calls from the plain fields of a FakeDrive, with 0 for success and an
 * errno value for a refusal. A descriptor leads to a path, the path to a node and the node to its
 * drive; a node without a drive opens, but drive calls on it are refused. Tray movements, status
 * queries and disc changes meet in the drive's status, closingLeft and mediaChangedFlag. Both
 * audio reads end in read(), which applies the simulated faults and time. Events bypass the drive
 * and go straight to the registered watches.
 */
#include "tests/cdrom/FakeCdromSystem.h"

#include "tests/support/DiscPattern.h"

#include <algorithm>
#include <cerrno>

namespace spindl::test {
namespace {

// The sectors before the last session that hold no readable audio: with lastSession at 61400, LBA
// 50000 to 61399.
constexpr std::int64_t sessionGap = 11400;

// Begins a load for closeTray() and the SCSI command alike. The tray is not in at once:
// driveStatus() counts closingLeft down and then settles the status, so closingQueries must be at
// least 1 for the drive to leave notReady. The change flag is raised even if the same disc comes
// back in.
void startClosing(FakeDrive& drive)
{
    drive.status = CdromDriveStatus::notReady;
    drive.closingLeft = drive.closingQueries;
    drive.mediaChangedFlag = true;
}

// Whether the disc can be read (a driver that cannot tell reads it all the same).
bool ready(const FakeDrive& drive)
{
    // True implies that there is a disc, so callers may dereference drive.disc after this check.
    return drive.disc && (drive.status == CdromDriveStatus::discOk || drive.status == CdromDriveStatus::noInfo);
}

// Whether the sector at `lba` holds audio a drive can read.
bool readableAudio(const FakeDisc& disc, std::int64_t lba)
{
    if (disc.tracks.empty() || lba < disc.tracks.front().lba || lba >= disc.leadOut) return false;
    if (disc.lastSession > 0 && lba >= disc.lastSession - sessionGap && lba < disc.lastSession) return false;
    // The last track starting at or before the sector decides, which relies on tracks in ascending
    // order. With starts 0, 300 and 500, sector 499 belongs to the second track and 500 to the
    // third.
    bool data = false;
    for (const auto& track : disc.tracks)
        if (track.lba <= lba) data = track.data;
    return !data;
}

} // namespace

// Lays the tracks end to end with a running address. Lengths {300, 200} and 2000 data sectors give
// starts 0, 300 and 500 and a lead-out at 2500; no lengths at all leave a lone data track at 0.
FakeDisc FakeDisc::audio(std::vector<std::int64_t> lengths, std::int64_t dataLength)
{
    FakeDisc disc;
    std::int64_t lba = 0;
    for (const std::int64_t length : lengths) {
        disc.tracks.push_back({lba, false});
        lba += length;
    }
    if (dataLength > 0) {
        disc.tracks.push_back({lba, true});
        lba += dataLength;
    }
    disc.leadOut = lba;
    return disc;
}

// Raises the change flag even when the next disc equals the old one; the caller has to compare. No
// disc gives the status noDisc.
void FakeDrive::changeDisc(std::optional<FakeDisc> next)
{
    disc = std::move(next);
    status = disc ? CdromDriveStatus::discOk : CdromDriveStatus::noDisc;
    mediaChangedFlag = true;
}

// Null for a descriptor that is not open and for a node without a drive. A node must stay in the
// map while a descriptor refers to it, since at() throws for a missing path.
FakeDrive* FakeCdromSystem::driveOf(int descriptor)
{
    const auto open = descriptors.find(descriptor);
    if (open == descriptors.end()) return nullptr;
    return nodes.at(open->second).drive;
}

int FakeCdromSystem::open(const std::string& path, int& descriptor)
{
    const auto node = nodes.find(path);
    if (node == nodes.end()) return ENOENT;
    if (node->second.openError != 0) return node->second.openError;
    // Numbers only count up and are not reused, so a closed descriptor stays invalid.
    descriptor = nextDescriptor_++;
    descriptors[descriptor] = path;
    return 0;
}

void FakeCdromSystem::close(int descriptor)
{
    descriptors.erase(descriptor);
}

std::vector<std::string> FakeCdromSystem::deviceNames()
{
    std::vector<std::string> names = extraDeviceNames;
    for (const auto& [path, node] : nodes)
        if (path.rfind("/dev/", 0) == 0) names.push_back(path.substr(5));
    return names;
}

int FakeCdromSystem::capabilities(int descriptor, CdromCapabilities& out)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    out = drive->capabilities;
    return 0;
}

int FakeCdromSystem::driveStatus(int descriptor, CdromDriveStatus& out)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    // Runs before the status is looked at, so a disc changed by the hook shows in this very query.
    if (drive->onStatus) drive->onStatus();
    ++drive->statusQueries;
    if (drive->statusError != 0) return drive->statusError;
    out = drive->status;
    // The answer is already in out, so the query that ends the countdown still says notReady and
    // the next one sees the result. A notReady set by hand, with closingLeft at 0, stays.
    if (drive->status == CdromDriveStatus::notReady && drive->closingLeft > 0 && --drive->closingLeft == 0)
        drive->status = drive->disc ? CdromDriveStatus::discOk : CdromDriveStatus::noDisc;
    return 0;
}

int FakeCdromSystem::mediaChanged(int descriptor, bool& changed)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    if (!drive->capabilities.mediaChanged) return ENOSYS;
    changed = drive->mediaChangedFlag;
    // Asking clears the flag, so a change is reported once. A drive without the capability has
    // returned above with its flag untouched.
    drive->mediaChangedFlag = false;
    return 0;
}

int FakeCdromSystem::tocHeader(int descriptor, CdromTocHeader& out)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    // Counted before the checks, so failed attempts show up in the count too.
    ++drive->tocHeaderReads;
    if (!ready(*drive)) return ENOMEDIUM;
    if (drive->disc->tracks.empty()) return EIO; // a blank disc has no table of contents
    out.firstTrack = drive->disc->firstTrack;
    // The last number is inclusive: two tracks numbered from 3 end at 4.
    out.lastTrack = drive->disc->firstTrack + static_cast<int>(drive->disc->tracks.size()) - 1;
    return 0;
}

int FakeCdromSystem::tocEntry(int descriptor, int track, CdromTocEntry& out)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    if (!ready(*drive)) return ENOMEDIUM;
    const FakeDisc& disc = *drive->disc;
    // Handled before the index is worked out, because the lead-out is not in the list of tracks.
    if (track == cdromLeadOutTrack) {
        out = {disc.leadOut, false};
        return 0;
    }
    // Track numbers are relative to the disc's first: on a disc numbered from 3, track 4 is index
    // 1.
    const int index = track - disc.firstTrack;
    if (index < 0 || index >= static_cast<int>(disc.tracks.size())) return EINVAL;
    const FakeDisc::Track& entry = disc.tracks[static_cast<std::size_t>(index)];
    out = {entry.lba, entry.data, entry.preEmphasis};
    return 0;
}

int FakeCdromSystem::lastSessionStart(int descriptor, std::int64_t& lba)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    if (!ready(*drive)) return ENOMEDIUM;
    lba = drive->disc->lastSession;
    return 0;
}

int FakeCdromSystem::readAudio(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out)
{
    // Without C2 the sectors in c2Bytes make the read fail instead of coming back flagged.
    return read(descriptor, lba, frames, out, {}, false);
}

int FakeCdromSystem::readAudioWithC2(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out,
                                     std::span<std::uint8_t> c2)
{
    FakeDrive* drive = driveOf(descriptor);
    // A missing drive is passed on to read(), which answers ENOTTY. Refusals made here are not
    // recorded in reads.
    if (drive && !drive->c2) return EOPNOTSUPP;
    // The count is tested first because a negative one would turn into a huge size in the cast;
    // read() refuses it with EINVAL.
    if (frames >= 1 && c2.size() < static_cast<std::size_t>(frames) * cdromC2BytesPerSector) return EINVAL;
    return read(descriptor, lba, frames, out, c2, true);
}

int FakeCdromSystem::read(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out,
                          std::span<std::uint8_t> c2, bool withC2)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    // Comes before the request is recorded or checked, so the hook can hold the reader here or
    // alter the drive for this same read.
    if (drive->onRead) drive->onRead();
    drive->reads.emplace_back(lba, frames);
    if (frames < 1 || frames > cdromMaxFramesPerRead ||
        out.size() < static_cast<std::size_t>(frames) * cd::bytesPerSector)
        return EINVAL; // as the kernel answers more than 75 frames
    // The whole request is paid for, even if it fails. A failing read of 25 sectors costs 25 times
    // perSector, plus perFailure below.
    if (drive->clock) drive->clock->advanceBy(drive->perSector * frames);
    // Wrapped in a lambda so that its every early return still passes the charge for failure after
    // it.
    const int error = [&] {
        if (drive->readError != 0) return drive->readError;
        if (!ready(*drive)) return ENOMEDIUM;
        bool failed = false;
        for (std::int64_t sector = lba; sector < lba + frames; ++sector) {
            if (!readableAudio(*drive->disc, sector)) return EIO;
            const auto bad = drive->badSectors.find(sector);
            // The loop goes on after a bad sector, so each bad one in the range uses up one of its
            // failures. A count of 2 fails two reads and lets the third through; -1 is not counted
            // down and fails for good.
            if (bad != drive->badSectors.end() && bad->second != 0) {
                failed = true;
                if (bad->second > 0) --bad->second;
            }
            if (!withC2 && drive->c2Bytes.count(sector) != 0) failed = true;
        }
        // Whatever the drive got so far: a failed read leaves rubbish behind.
        fillPattern(lba - drive->disc->tracks.front().lba, frames, out);
        // The buffer is already filled with the pattern, but its first byte is overwritten, so a
        // caller that keeps the data of a failed read gets wrong sound.
        if (failed) {
            out[0] = std::byte{0x5A};
            return EIO;
        }
        if (withC2) {
            // Cleared first because the flags below are only ORed in.
            std::fill_n(c2.begin(), static_cast<std::size_t>(frames) * cdromC2BytesPerSector, std::uint8_t{0});
            for (std::int64_t sector = lba; sector < lba + frames; ++sector) {
                const auto flagged = drive->c2Bytes.find(sector);
                if (flagged == drive->c2Bytes.end()) continue;
                const auto at = static_cast<std::size_t>(sector - lba);
                // The XOR changes the byte whatever it held. Flags run from the highest bit down:
                // byte 42 is bit 0x20 of C2 byte 5.
                for (const int byte : flagged->second) {
                    out[at * cd::bytesPerSector + static_cast<std::size_t>(byte)] ^= std::byte{0xA5};
                    c2[at * cdromC2BytesPerSector + static_cast<std::size_t>(byte / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (byte % 8));
                }
            }
        }
        return 0;
    }();
    if (error != 0 && drive->clock) drive->clock->advanceBy(drive->perFailure);
    return error;
}

int FakeCdromSystem::eject(int descriptor)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    // Counts refused attempts as well. The disc stays in the drive while the tray is out, and the
    // change flag is left for the closing to raise.
    ++drive->ejects;
    if (!drive->capabilities.openTray) return ENOSYS;
    if (drive->ejectError != 0) return drive->ejectError;
    drive->status = CdromDriveStatus::trayOpen;
    return 0;
}

int FakeCdromSystem::closeTray(int descriptor)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    ++drive->closes;
    if (!drive->capabilities.closeTray) return ENOSYS;
    if (drive->closeError != 0) return drive->closeError;
    startClosing(*drive);
    return 0;
}

int FakeCdromSystem::scsiCommand(int descriptor, std::span<const std::uint8_t> command)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    // Recorded even when the command then fails. Capabilities are not consulted here, unlike in
    // eject() and closeTray().
    drive->scsiCommands.emplace_back(command.begin(), command.end());
    if (drive->scsiError != 0) return drive->scsiError;
    // START STOP UNIT with LoEj moves the tray: in with Start, out without.
    if (command.size() == 6 && command[0] == 0x1B && (command[4] & 0x02) != 0) {
        if ((command[4] & 0x01) != 0)
            startClosing(*drive);
        else
            drive->status = CdromDriveStatus::trayOpen;
    }
    return 0;
}

int FakeCdromSystem::selectSpeed(int descriptor, int speed)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    drive->speeds.push_back(speed);
    return drive->selectSpeed ? 0 : EINVAL;
}

int FakeCdromSystem::setStreaming(int descriptor, std::int64_t lastLba, int kilobytesPerSecond)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    if (!drive->streaming) return EOPNOTSUPP;
    // Only accepted requests are recorded, whereas selectSpeed() also records refused ones.
    drive->streamings.emplace_back(lastLba, kilobytesPerSecond);
    return 0;
}

int FakeCdromSystem::readCdText(int descriptor, std::vector<std::uint8_t>& packs)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    ++drive->cdTextReads;
    if (!ready(*drive)) return ENOMEDIUM;
    // A disc without CD-Text is an error here, while catalogue() succeeds with an empty number.
    if (drive->disc->cdText.empty()) return EIO;
    packs = drive->disc->cdText;
    return 0;
}

int FakeCdromSystem::catalogue(int descriptor, std::string& number)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive) return ENOTTY;
    if (!ready(*drive)) return ENOMEDIUM;
    number = drive->disc->catalogue;
    return 0;
}

// Registers itself for its path on construction and leaves on destruction. It keeps a reference to
// the system, which must outlive it.
class FakeCdromSystem::Watch final : public CdromWatch {
public:
    Watch(FakeCdromSystem& system, std::string path, std::function<void(CdromEvent)> onEvent)
        : system_(system),
          path_(std::move(path)),
          onEvent(std::move(onEvent))
    {
        system_.watches_.emplace(path_, this);
    }
    ~Watch() override
    {
        // Searched by pointer, since several watches may share a path and erasing by key would
        // drop them all.
        for (auto it = system_.watches_.begin(); it != system_.watches_.end(); ++it) {
            if (it->second == this) {
                system_.watches_.erase(it);
                break;
            }
        }
    }

private:
    FakeCdromSystem& system_;
    std::string path_;

public:
    const std::function<void(CdromEvent)> onEvent;
};

std::unique_ptr<CdromWatch> FakeCdromSystem::watch(const std::string& path, std::function<void(CdromEvent)> onEvent)
{
    if (!udev) return nullptr;
    return std::make_unique<Watch>(*this, path, std::move(onEvent));
}

// Calls the watches of this path one after another; with none, nothing happens. A callback must
// not destroy its own watch, because that would erase the entry the loop stands on.
void FakeCdromSystem::sendEvent(const std::string& path, CdromEvent event)
{
    const auto [from, to] = watches_.equal_range(path);
    for (auto it = from; it != to; ++it) it->second->onEvent(event);
}

} // namespace spindl::test
