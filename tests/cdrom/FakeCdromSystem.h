#pragma once

// A simulated CD drive behind the CdromSystem interface: a tray that opens
// and closes, a disc with a table of contents whose audio reads back as the
// test disc pattern, CD-Text and a catalogue number, sectors that fail to
// read or come with C2 error pointers, reads that take simulated time,
// speed control or none, udev events, and the kernel's refusals.

#include "drive/disc/CdromSystem.h"
#include "platform/Clock.h"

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
        bool preEmphasis = false;
    };
    int firstTrack = 1;
    std::vector<Track> tracks;
    std::int64_t leadOut = 0;
    std::int64_t lastSession = 0;     // LBA of the last session's start; 0: one session
    std::vector<std::uint8_t> cdText; // the CD-Text packs; empty: none
    std::string catalogue;            // CDROM_GET_MCN's answer

    // Audio tracks of the given lengths in sectors from LBA 0, optionally a
    // data track at the end.
    static FakeDisc audio(std::vector<std::int64_t> lengths, std::int64_t dataLength = 0);
};

struct FakeDrive {
    CdromDriveStatus status = CdromDriveStatus::discOk;
    std::optional<FakeDisc> disc;
    // A driver that moves a second's read with its C2 pointers in one command.
    CdromCapabilities capabilities{true, true, true, 256 * 1024};
    bool mediaChangedFlag = false;
    int ejectError = 0;  // what CDROMEJECT answers
    int closeError = 0;  // what CDROMCLOSETRAY answers
    int scsiError = 0;   // what SG_IO answers
    int statusError = 0; // what CDROM_DRIVE_STATUS answers
    int readError = 0;   // what every CDROMREADAUDIO answers
    // Sectors that fail to read: how many more reads fail (-1: every read).
    std::map<std::int64_t, int> badSectors;
    // Sectors that CDROMREADAUDIO fails on but READ CD delivers with these
    // bytes wrong and flagged in the C2 pointers (indices into the sector's
    // 2352 bytes). Only a drive with `c2` gives them.
    std::map<std::int64_t, std::vector<int>> c2Bytes;
    bool c2 = true;
    // What a read costs on `clock` (when set): for each sector, and once
    // more for a read that fails.
    SimulatedClock* clock = nullptr;
    Milliseconds perSector{0};
    Milliseconds perFailure{0};
    // Speed control: CDROM_SELECT_SPEED and SET STREAMING answer, or fail.
    bool selectSpeed = true;
    bool streaming = true;
    // Status queries a closing tray answers "not ready" before it is in.
    int closingQueries = 1;
    int closingLeft = 0;
    // Called at the start of every CDROMREADAUDIO and CDROM_DRIVE_STATUS.
    std::function<void()> onRead;
    std::function<void()> onStatus;

    // What was asked.
    std::vector<std::pair<std::int64_t, int>> reads;      // lba, frames, by either call
    std::vector<int> speeds;                              // CDROM_SELECT_SPEED, also refused ones
    std::vector<std::pair<std::int64_t, int>> streamings; // SET STREAMING: last LBA, kB/s
    int cdTextReads = 0;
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
        int openError = 0;          // what open() answers
        FakeDrive* drive = nullptr; // null: a node that is not a CD drive
    };
    std::map<std::string, Node> nodes;         // by path
    std::vector<std::string> extraDeviceNames; // listed in /dev besides the nodes'
    std::map<int, std::string> descriptors;    // open ones, by number
    bool udev = false;                         // watch() gives watches (else the source polls)

    // Sends a udev event for the node at `path` to its watches, on the
    // calling thread.
    void sendEvent(const std::string& path, CdromEvent event);
    int watches() const { return static_cast<int>(watches_.size()); }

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
    int readAudioWithC2(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out,
                        std::span<std::uint8_t> c2) override;
    int selectSpeed(int descriptor, int speed) override;
    int setStreaming(int descriptor, std::int64_t lastLba, int kilobytesPerSecond) override;
    int readCdText(int descriptor, std::vector<std::uint8_t>& packs) override;
    int catalogue(int descriptor, std::string& number) override;
    std::unique_ptr<CdromWatch> watch(const std::string& path, std::function<void(CdromEvent)> onEvent) override;

private:
    class Watch;
    FakeDrive* driveOf(int descriptor);
    // Reads as both read calls do; with `c2`, the C2-flagged sectors read.
    int read(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out, std::span<std::uint8_t> c2,
             bool withC2);
    int nextDescriptor_ = 3;
    std::multimap<std::string, Watch*> watches_;
};

} // namespace spindl::test
