#pragma once

// A machine's CD drives for the tests that list and choose them: two
// drives, /dev/sr0 empty and /dev/sr1 holding an audio CD with /dev/cdrom
// leading to it, /dev/sr2 a node that is no CD drive, /dev/sr3 one the user
// may not open, and udev's names of the two drives.

#include "drive/disc/CdromDrives.h"
#include "tests/cdrom/FakeCdromSystem.h"

#include <cerrno>
#include <map>
#include <string>

namespace spindl::test {

class FakeDeviceNodes final : public DeviceNodes {
public:
    std::string resolve(const std::string& path) override
    {
        const auto link = links.find(path);
        if (link != links.end()) return link->second;
        return system.nodes.count(path) != 0 ? path : std::string();
    }
    CdromIdentity identify(const std::string& node) override
    {
        const auto known = identities.find(node);
        return known != identities.end() ? known->second : CdromIdentity{};
    }

    explicit FakeDeviceNodes(FakeCdromSystem& system) : system(system) {}
    FakeCdromSystem& system;
    std::map<std::string, std::string> links;
    std::map<std::string, CdromIdentity> identities;
};

struct FakeDrives {
    FakeDrives()
    {
        empty.status = CdromDriveStatus::noDisc;
        empty.disc.reset();
        withAudio.disc = FakeDisc::audio({300, 200, 400}, 1000);
        system.nodes["/dev/sr0"] = {0, &empty};
        system.nodes["/dev/sr1"] = {0, &withAudio};
        system.nodes["/dev/sr2"] = {0, nullptr};
        system.nodes["/dev/sr3"] = {EACCES, &empty};
        nodes.links["/dev/cdrom"] = "/dev/sr1";
        nodes.identities["/dev/sr0"] = {"ASUS DRW-24D5MT", "ASUS_DRW-24D5MT_K0001"};
        nodes.identities["/dev/sr1"] = {"HL-DT-ST BD-RE BH16NS40", "HL-DT-ST_BD-RE_BH16NS40_K0002"};
    }

    FakeDrive empty;
    FakeDrive withAudio;
    FakeCdromSystem system;
    FakeDeviceNodes nodes{system};
};

} // namespace spindl::test
