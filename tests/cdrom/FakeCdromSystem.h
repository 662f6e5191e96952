#pragma once

// A simulated CD drive behind the CdromSystem interface: a tray that opens
// and closes, a disc with a table of contents whose audio reads back as the
// test disc pattern, sectors that fail to read, and the kernel's refusals.

#include "drive/disc/CdromSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace spindl::test {

struct FakeDisc {
    struct Track {
        std::int64_t lba;
        bool data = false;
    };
    int firstTrack = 1;
    std::vector<Track> tracks;
    std::int64_t leadOut = 0;
    std::int64_t lastSession = 0; // LBA of the last session's start; 0: one session

    // Audio tracks of the given lengths in sectors from LBA 0, optionally a
    // data track at the end.
    static FakeDisc audio(std::vector<std::int64_t> lengths, std::int64_t dataLength = 0);
};

struct FakeDrive {
    CdromDriveStatus status = CdromDriveStatus::discOk;
    std::optional<FakeDisc> disc;
    CdromCapabilities capabilities{true, true, true};
    bool mediaChangedFlag = false;
    int ejectError = 0;      // what CDROMEJECT answers
    int closeError = 0;      // what CDROMCLOSETRAY answers
    int scsiError = 0;       // what SG_IO answers
    int statusError = 0;     // what CDROM_DRIVE_STATUS answers
    int readError = 0;       // what every CDROMREADAUDIO answers
    // Sectors that fail to read: how many more reads fail (-1: every read).
    std::map<std::int64_t, int> badSectors;
    // Status queries a closing tray answers "not ready" before it is in.
    int closingQueries = 1;
    int closingLeft = 0;
    // Called at the start of every CDROMREADAUDIO and CDROM_DRIVE_STATUS.
    std::function<void()> onRead;
    std::function<void()> onStatus;

    // What was asked.
    std::vector<std::pair<std::int64_t, int>> reads; // lba, frames
    std::vector<std::vector<std::uint8_t>> scsiCommands;
    int statusQueries = 0;
    int tocHeaderReads = 0;
    int ejects = 0;
    int closes = 0;

    // Swaps the disc while the tray is closed, as a changer or a quick hand would.
    void changeDisc(std::optional<FakeDisc> next);
};

class FakeCdromSystem final : public CdromSystem {
public:
    struct Node {
        int openError = 0;           // what open() answers
        FakeDrive* drive = nullptr;  // null: a node that is not a CD drive
    };
    std::map<std::string, Node> nodes; // by path
    std::vector<std::string> extraDeviceNames; // listed in /dev besides the nodes'
    std::map<int, std::string> descriptors;    // open ones, by number

    int open(const std::string& path, int& descriptor) override;
    void close(int descriptor) override;
    std::vector<std::string> deviceNames() override;
    int capabilities(int descriptor, CdromCapabilities& out) override;
    int driveStatus(int descriptor, CdromDriveStatus& out) override;
    int mediaChanged(int descriptor, bool& changed) override;
    int tocHeader(int descriptor, CdromTocHeader& out) override;
    int tocEntry(int descriptor, int track, CdromTocEntry& out) override;
    int lastSessionStart(int descriptor, std::int64_t& lba) override;
    int readAudio(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out) override;
    int eject(int descriptor) override;
    int closeTray(int descriptor) override;
    int scsiCommand(int descriptor, std::span<const std::uint8_t> command) override;

private:
    FakeDrive* driveOf(int descriptor);
    int nextDescriptor_ = 3;
};

} // namespace spindl::test
