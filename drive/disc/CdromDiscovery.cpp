/*
 * Turns device names into an opened drive, or into one message saying why none could be used.
 * Candidate paths are tried in turn, and each attempt yields either a drive or an error code with
 * its text. The search stops at the first drive that opens and answers the capabilities query; a
 * caller with a known path makes a single attempt.
 */
#include "drive/disc/CdromDiscovery.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>
#include <vector>

namespace spindl {
namespace {

// Why a node cannot be used: an errno value, or notADrive.
constexpr int notADrive = -1;

bool permissionDenied(int error)
{
    return error == EACCES || error == EPERM;
}

struct Attempt {
    std::unique_ptr<LinuxCdrom> drive;
    int error = 0;
    std::string message;
};

Attempt tryDrive(CdromSystem& system, const std::string& path, Clock& clock)
{
    Attempt attempt;
    int descriptor = -1;
    CdromCapabilities capabilities;
    attempt.error = system.open(path, descriptor);
    // A node that opens but fails this query is closed here, since no LinuxCdrom will receive its
    // descriptor.
    if (attempt.error == 0 && system.capabilities(descriptor, capabilities) != 0) {
        system.close(descriptor);
        attempt.error = notADrive;
    }
    if (attempt.error == 0) {
        attempt.drive = std::make_unique<LinuxCdrom>(system, descriptor, path, capabilities, clock);
        return attempt;
    }
    attempt.message = "cannot open " + path + ": ";
    if (attempt.error == notADrive)
        attempt.message += "not a CD drive";
    else if (permissionDenied(attempt.error))
        attempt.message += cdromErrorText(attempt.error) + " (add yourself to the cdrom group)";
    else
        attempt.message += cdromErrorText(attempt.error);
    return attempt;
}

// The number of an "sr<digits>" name, or -1.
long srNumber(const std::string& name)
{
    if (name.size() < 3 || name.compare(0, 2, "sr") != 0) return -1;
    long number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, fault] = std::from_chars(name.data() + 2, end, number);
    // The whole rest must parse, so "sr0x" gives -1; "sr-2" parses as -2, which the caller's check
    // for number >= 0 drops.
    return fault == std::errc{} && stop == end ? number : -1;
}

} // namespace

std::vector<std::string> cdromCandidates(CdromSystem& system)
{
    std::vector<std::pair<long, std::string>> numbered;
    for (auto& name : system.deviceNames())
        if (const long number = srNumber(name); number >= 0) numbered.emplace_back(number, std::move(name));
    // Sorting by number puts sr2 before sr10, which sorting by name would not.
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> paths{"/dev/cdrom"};
    for (const auto& [number, name] : numbered) paths.push_back("/dev/" + name);
    return paths;
}

std::unique_ptr<LinuxCdrom> openCdromDrive(CdromSystem& system, const std::string& path, Clock& clock,
                                           std::string& error)
{
    Attempt attempt = tryDrive(system, path, clock);
    // On success the message is empty, so this clears any earlier error.
    error = std::move(attempt.message);
    return std::move(attempt.drive);
}

std::unique_ptr<LinuxCdrom> findCdromDrive(CdromSystem& system, Clock& clock, std::string& error)
{
    std::string denied, other;
    for (const auto& path : cdromCandidates(system)) {
        Attempt attempt = tryDrive(system, path, clock);
        if (attempt.drive) return std::move(attempt.drive);
        std::string& slot = permissionDenied(attempt.error) ? denied : other;
        // Only the first failure of each kind is kept, and a missing node is not recorded. If
        // /dev/cdrom is missing, sr0 is not a drive and sr1 is denied, sr1's message is reported.
        if (slot.empty() && attempt.error != ENOENT) slot = std::move(attempt.message);
    }
    error = !denied.empty() ? denied : !other.empty() ? other : "no CD drive found (no /dev/cdrom, no /dev/sr*)";
    return nullptr;
}

} // namespace spindl
