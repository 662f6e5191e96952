#include "tests/cdrom/FakeCdromSystem.h"

#include "tests/support/DiscPattern.h"

#include <cerrno>

namespace spindl::test {
namespace {

constexpr std::int64_t sessionGap = 11400;

void startClosing(FakeDrive& drive)
{
    drive.status = CdromDriveStatus::notReady;
    drive.closingLeft = drive.closingQueries;
    drive.mediaChangedFlag = true;
}

// Whether the disc can be read (a driver that cannot tell reads it all the same).
bool ready(const FakeDrive& drive)
{
    return drive.disc &&
           (drive.status == CdromDriveStatus::discOk || drive.status == CdromDriveStatus::noInfo);
}

// Whether the sector at `lba` holds audio a drive can read.
bool readableAudio(const FakeDisc& disc, std::int64_t lba)
{
    if (disc.tracks.empty() || lba < disc.tracks.front().lba || lba >= disc.leadOut)
        return false;
    if (disc.lastSession > 0 && lba >= disc.lastSession - sessionGap && lba < disc.lastSession)
        return false;
    bool data = false;
    for (const auto& track : disc.tracks)
        if (track.lba <= lba)
            data = track.data;
    return !data;
}

} // namespace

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

void FakeDrive::changeDisc(std::optional<FakeDisc> next)
{
    disc = std::move(next);
    status = disc ? CdromDriveStatus::discOk : CdromDriveStatus::noDisc;
    mediaChangedFlag = true;
}

FakeDrive* FakeCdromSystem::driveOf(int descriptor)
{
    const auto open = descriptors.find(descriptor);
    if (open == descriptors.end())
        return nullptr;
    return nodes.at(open->second).drive;
}

int FakeCdromSystem::open(const std::string& path, int& descriptor)
{
    const auto node = nodes.find(path);
    if (node == nodes.end())
        return ENOENT;
    if (node->second.openError != 0)
        return node->second.openError;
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
        if (path.rfind("/dev/", 0) == 0)
            names.push_back(path.substr(5));
    return names;
}

int FakeCdromSystem::capabilities(int descriptor, CdromCapabilities& out)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    out = drive->capabilities;
    return 0;
}

int FakeCdromSystem::driveStatus(int descriptor, CdromDriveStatus& out)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    if (drive->onStatus)
        drive->onStatus();
    ++drive->statusQueries;
    if (drive->statusError != 0)
        return drive->statusError;
    out = drive->status;
    if (drive->status == CdromDriveStatus::notReady && drive->closingLeft > 0 && --drive->closingLeft == 0)
        drive->status = drive->disc ? CdromDriveStatus::discOk : CdromDriveStatus::noDisc;
    return 0;
}

int FakeCdromSystem::mediaChanged(int descriptor, bool& changed)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    if (!drive->capabilities.mediaChanged)
        return ENOSYS;
    changed = drive->mediaChangedFlag;
    drive->mediaChangedFlag = false;
    return 0;
}

int FakeCdromSystem::tocHeader(int descriptor, CdromTocHeader& out)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    ++drive->tocHeaderReads;
    if (!ready(*drive))
        return ENOMEDIUM;
    if (drive->disc->tracks.empty())
        return EIO; // a blank disc has no table of contents
    out.firstTrack = drive->disc->firstTrack;
    out.lastTrack = drive->disc->firstTrack + static_cast<int>(drive->disc->tracks.size()) - 1;
    return 0;
}

int FakeCdromSystem::tocEntry(int descriptor, int track, CdromTocEntry& out)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    if (!ready(*drive))
        return ENOMEDIUM;
    const FakeDisc& disc = *drive->disc;
    if (track == cdromLeadOutTrack) {
        out = {disc.leadOut, false};
        return 0;
    }
    const int index = track - disc.firstTrack;
    if (index < 0 || index >= static_cast<int>(disc.tracks.size()))
        return EINVAL;
    out = {disc.tracks[static_cast<std::size_t>(index)].lba, disc.tracks[static_cast<std::size_t>(index)].data};
    return 0;
}

int FakeCdromSystem::lastSessionStart(int descriptor, std::int64_t& lba)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    if (!ready(*drive))
        return ENOMEDIUM;
    lba = drive->disc->lastSession;
    return 0;
}

int FakeCdromSystem::readAudio(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    if (drive->onRead)
        drive->onRead();
    drive->reads.emplace_back(lba, frames);
    if (frames < 1 || frames > cdromMaxFramesPerRead ||
        out.size() < static_cast<std::size_t>(frames) * cd::bytesPerSector)
        return EINVAL; // as the kernel answers more than 75 frames
    if (drive->readError != 0)
        return drive->readError;
    if (!ready(*drive))
        return ENOMEDIUM;
    bool failed = false;
    for (std::int64_t sector = lba; sector < lba + frames; ++sector) {
        if (!readableAudio(*drive->disc, sector))
            return EIO;
        const auto bad = drive->badSectors.find(sector);
        if (bad != drive->badSectors.end() && bad->second != 0) {
            failed = true;
            if (bad->second > 0)
                --bad->second;
        }
    }
    // Whatever the drive got so far: a failed read leaves rubbish behind.
    fillPattern(lba - drive->disc->tracks.front().lba, frames, out);
    if (failed) {
        out[0] = std::byte{0x5A};
        return EIO;
    }
    return 0;
}

int FakeCdromSystem::eject(int descriptor)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    ++drive->ejects;
    if (!drive->capabilities.openTray)
        return ENOSYS;
    if (drive->ejectError != 0)
        return drive->ejectError;
    drive->status = CdromDriveStatus::trayOpen;
    return 0;
}

int FakeCdromSystem::closeTray(int descriptor)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    ++drive->closes;
    if (!drive->capabilities.closeTray)
        return ENOSYS;
    if (drive->closeError != 0)
        return drive->closeError;
    startClosing(*drive);
    return 0;
}

int FakeCdromSystem::scsiCommand(int descriptor, std::span<const std::uint8_t> command)
{
    FakeDrive* drive = driveOf(descriptor);
    if (!drive)
        return ENOTTY;
    drive->scsiCommands.emplace_back(command.begin(), command.end());
    if (drive->scsiError != 0)
        return drive->scsiError;
    // START STOP UNIT with LoEj moves the tray: in with Start, out without.
    if (command.size() == 6 && command[0] == 0x1B && (command[4] & 0x02) != 0) {
        if ((command[4] & 0x01) != 0)
            startClosing(*drive);
        else
            drive->status = CdromDriveStatus::trayOpen;
    }
    return 0;
}

} // namespace spindl::test
