/*
 * Runs the search for a CD drive, and the opening of a named one, against a simulated /dev, and
 * checks the drive taken, the error text and the descriptors left open. Each table row becomes a
 * Machine of its own, whose fake system answers from the row's nodes. The source that comes back
 * holds one descriptor until it is destroyed. The last test uses the real system calls instead, on
 * paths that need no drive in the machine.
 */
#include "tests/cdrom/CdromFixture.h"

#include <algorithm>
#include <cerrno>
#include <map>

namespace spindl::test {
namespace {

const char* const denied = "permission denied (add yourself to the cdrom group)";

// A node of the simulated /dev: what open() answers, and whether it is a drive.
struct NodeSetup {
    // An errno value such as EACCES or EIO; 0 lets the node open.
    int openError = 0;
    bool drive = true;
};

struct Machine {
    explicit Machine(const std::map<std::string, NodeSetup>& setup, std::vector<std::string> names = {})
    {
        // A null drive stands for a node that opens but is no CD drive. The nodes keep the address
        // of this object's own drive, so a Machine must not be copied or moved.
        for (const auto& [path, node] : setup) system.nodes[path] = {node.openError, node.drive ? &drive : nullptr};
        system.extraDeviceNames = std::move(names);
    }
    SimulatedClock clock;
    FakeDrive drive;
    FakeCdromSystem system;
};

TEST(CdromDiscovery, TakesTheFirstUsableDrive)
{
    struct Case {
        const char* name;
        // The map sorts its keys as text (sr1, sr10, sr2), so expecting /dev/sr2 shows that the
        // numbers are compared as numbers: sr1 is no drive, and 2 comes before 10.
        std::map<std::string, NodeSetup> nodes;
        std::vector<std::string> otherNames; // in /dev, not openable
        std::string found;                   // the path taken, or empty
        // A refused permission outranks a node that is no drive, even an earlier one: with
        // /dev/sr0 no drive and /dev/sr1 refused, sr1 is named. Of two refusals the first,
        // /dev/cdrom, is told.
        std::string error;
    } const cases[] = {
        {"/dev/cdrom first", {{"/dev/cdrom", {}}, {"/dev/sr0", {}}}, {}, "/dev/cdrom", ""},
        {"then sr in numeric order",
         {{"/dev/sr10", {}}, {"/dev/sr2", {}}, {"/dev/sr1", {0, false}}, {"/dev/sda", {}}},
         {"sr", "srx", "sr3a", "null"},
         "/dev/sr2",
         ""},
        {"past refusals", {{"/dev/cdrom", {EACCES}}, {"/dev/sr0", {}}}, {}, "/dev/sr0", ""},
        {"permission denied",
         {{"/dev/cdrom", {EACCES}}, {"/dev/sr0", {EACCES}}},
         {},
         "",
         std::string("cannot open /dev/cdrom: ") + denied},
        {"permission denied over not a drive",
         {{"/dev/sr0", {0, false}}, {"/dev/sr1", {EACCES}}},
         {},
         "",
         std::string("cannot open /dev/sr1: ") + denied},
        {"not a drive", {{"/dev/sr0", {0, false}}}, {}, "", "cannot open /dev/sr0: not a CD drive"},
        {"another failure", {{"/dev/sr0", {EIO}}}, {}, "", "cannot open /dev/sr0: input/output error"},
        {"no drive at all", {}, {"null", "sda"}, "", "no CD drive found (no /dev/cdrom, no /dev/sr*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(c.nodes, c.otherNames);
        std::string error;
        const auto drive = findCdromDrive(machine.system, machine.clock, error);
        EXPECT_EQ(drive ? drive->path() : "", c.found);
        // A refusal passed over on the way leaves no message once a drive is taken.
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(machine.system.descriptors.size(), drive ? 1u : 0u); // the nodes tried are closed again
    }
}

TEST(CdromDiscovery, OpensTheDriveTheUserNames)
{
    struct Case {
        const char* name;
        std::map<std::string, NodeSetup> nodes;
        std::string error;
    } const cases[] = {
        {"a drive", {{"/dev/sr1", {}}}, ""},
        {"no such node", {{"/dev/sr0", {}}}, "cannot open /dev/sr1: no such file or directory"},
        {"permission denied", {{"/dev/sr1", {EACCES}}}, std::string("cannot open /dev/sr1: ") + denied},
        {"not a drive", {{"/dev/sr1", {0, false}}}, "cannot open /dev/sr1: not a CD drive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(c.nodes);
        std::string error;
        // The path is fixed: with only /dev/sr0 there, the call fails rather than falling back on
        // that drive.
        const auto drive = openCdromDrive(machine.system, "/dev/sr1", machine.clock, error);
        EXPECT_EQ(drive != nullptr, c.error.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(machine.system.descriptors.size(), drive ? 1u : 0u);
    }
}

TEST(CdromDiscovery, ClosesTheDriveWithTheSource)
{
    Machine machine(std::map<std::string, NodeSetup>{{"/dev/sr0", {}}});
    std::string error;
    auto drive = findCdromDrive(machine.system, machine.clock, error);
    ASSERT_TRUE(drive);
    drive.reset();
    EXPECT_TRUE(machine.system.descriptors.empty());
}

// The real system calls, on nodes every machine has.
TEST(CdromDiscovery, TheRealSystemTellsWhatIsNotADrive)
{
    SimulatedClock clock;
    std::string error;
    EXPECT_FALSE(openCdromDrive(linuxCdromSystem(), "/dev/null", clock, error));
    EXPECT_EQ(error, "cannot open /dev/null: not a CD drive");
    EXPECT_FALSE(openCdromDrive(linuxCdromSystem(), "/dev/spindl-no-such-drive", clock, error));
    EXPECT_EQ(error, "cannot open /dev/spindl-no-such-drive: no such file or directory");

    // No udev events for what is not a block device: the tray is polled.
    EXPECT_FALSE(linuxCdromSystem().watch("/dev/null", [](CdromEvent) {}));

    // The names come without their directory: "null", not "/dev/null".
    const auto names = linuxCdromSystem().deviceNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "null"), names.end());
}

} // namespace
} // namespace spindl::test
