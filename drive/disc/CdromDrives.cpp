/*
 * Lists the CD drives of the machine, puts one into a line of text and finds one again by its
 * serial. Candidate paths are first resolved to their real nodes, so that a link and its drive
 * count as one; the listing then opens each new node briefly to see whether it is a drive and
 * holds audio, and asks udev for its names. The search by serial opens no drive, it only resolves
 * and identifies.
 */
#include "drive/disc/CdromDrives.h"

#include "drive/disc/CdromDiscovery.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace spindl {

namespace {

class LinuxDeviceNodes final : public DeviceNodes {
public:
    std::string resolve(const std::string& path) override
    {
        std::error_code failed;
        const auto node = std::filesystem::canonical(path, failed);
        return failed ? std::string() : node.string();
    }

    CdromIdentity identify(const std::string& node) override
    {
        CdromIdentity identity;
        std::string error;
        // Without the module the identity stays empty, and the reason in `error` is dropped: names
        // are optional here.
        if (auto* name = loadModule(udevNamesModule, error)) name(node.c_str(), &identity);
        return identity;
    }
};

// Whether the drive at `node` holds a disc with an audio track; the refusal
// of its opening, or -1 when it is no drive.
int probe(CdromSystem& system, const std::string& node, bool& audioDisc)
{
    int descriptor = -1;
    if (const int error = system.open(node, descriptor); error != 0) return error;
    CdromCapabilities capabilities;
    CdromDriveStatus status = CdromDriveStatus::noInfo;
    CdromTocHeader header;
    int answer = 0;
    // From here on every path reaches the close below, so the descriptor never outlives the probe.
    if (system.capabilities(descriptor, capabilities) != 0) {
        answer = -1;
    } else if (system.driveStatus(descriptor, status) == 0 && status == CdromDriveStatus::discOk &&
               system.tocHeader(descriptor, header) == 0) {
        // Stops at the first audio track, so a disc with both data and audio tracks counts as
        // audio. An entry that cannot be read is passed over.
        for (int track = header.firstTrack; track <= header.lastTrack && !audioDisc; ++track) {
            CdromTocEntry entry;
            audioDisc = system.tocEntry(descriptor, track, entry) == 0 && !entry.data;
        }
    }
    system.close(descriptor);
    return answer;
}

} // namespace

DeviceNodes& linuxDeviceNodes()
{
    static LinuxDeviceNodes nodes;
    return nodes;
}

std::vector<CdromDriveEntry> listCdromDrives(CdromSystem& system, DeviceNodes& nodes)
{
    // Holds /dev/cdrom at least, which the rotation below relies on: begin() + 1 needs an entry.
    std::vector<std::string> candidates = cdromCandidates(system);
    // /dev/cdrom comes first among them; it is named with the drive it leads to.
    std::rotate(candidates.begin(), candidates.begin() + 1, candidates.end());
    std::vector<CdromDriveEntry> drives;
    for (const std::string& path : candidates) {
        const std::string node = nodes.resolve(path);
        if (node.empty()) continue;
        const auto known = std::find_if(drives.begin(), drives.end(),
                                        [&node](const CdromDriveEntry& drive) { return drive.node == node; });
        // With /dev/cdrom leading to /dev/sr0, sr0 is already listed when the link's turn comes,
        // so the link joins that entry and the drive is not probed twice.
        if (known != drives.end()) {
            known->links.push_back(path);
            continue;
        }
        CdromDriveEntry drive;
        drive.node = node;
        if (path != node) drive.links.push_back(path);
        const int refusal = probe(system, node, drive.audioDisc);
        // ENOENT can still come after a successful resolve, when the node goes away in between.
        if (refusal == -1 || refusal == ENOENT) continue;
        if (refusal != 0) drive.refusal = cdromErrorText(refusal);
        drive.identity = nodes.identify(node);
        drives.push_back(std::move(drive));
    }
    return drives;
}

std::string describeDrive(const CdromDriveEntry& drive)
{
    std::string line = drive.node;
    // The first link opens the bracket and the last closes it: links a and b give " (a, b)", a
    // alone " (a)".
    for (std::size_t link = 0; link < drive.links.size(); ++link)
        line += (link == 0 ? " (" : ", ") + drive.links[link] + (link + 1 == drive.links.size() ? ")" : "");
    line += ": ";
    if (!drive.refusal.empty()) return line + "cannot open: " + drive.refusal;
    line += drive.identity.model.empty() ? "CD drive" : drive.identity.model;
    return drive.audioDisc ? line + ", audio CD" : line;
}

std::string nodeOfSerial(CdromSystem& system, DeviceNodes& nodes, const std::string& serial)
{
    // A drive without a known serial has an empty one too, and would match.
    if (serial.empty()) return {};
    for (const std::string& path : cdromCandidates(system)) {
        const std::string node = nodes.resolve(path);
        if (!node.empty() && nodes.identify(node).serial == serial) return node;
    }
    return {};
}

} // namespace spindl
