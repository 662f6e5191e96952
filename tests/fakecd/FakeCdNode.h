#pragma once

// A CD drive's device node, as a test's stand-in for /dev/sr0. While a Node
// exists, the open() of its path in this process opens it: the test binary
// links the system-call stand-ins (FakeCdSystemCalls.cpp), which take
// open(), close() and ioctl() on the node's descriptors and pass every other
// call to the C library. Between the calls and the drive sits what Linux's
// CD-ROM driver does: the ioctls of <linux/cdrom.h> carried out with the
// drive's own commands, with the driver's retries, checks and errno values
// (CDROM_DRIVE_STATUS from TEST UNIT READY and the media event, the table of
// contents from READ TOC, CDROMREADAUDIO as READ CD without C2 pointers that
// drops to single frames after an error, CDROMEJECT refused while another
// descriptor is open), and SG_IO passing a command through with the block
// layer's filter (SET STREAMING and SET CD SPEED only for a descriptor open
// for writing, or with CAP_SYS_RAWIO).
//
// Link-time stand-ins rather than an LD_PRELOAD library: the test, the
// player's code and the drive live in one process, so a test scripts the
// drive with plain calls, runs it on the test's simulated clock, and reads
// back every call, and the sanitizers' runtimes keep their place in front.

#include "tests/fakecd/FakeCdDrive.h"

#include <mutex>
#include <string>
#include <vector>

namespace spindl::fakecd {

class Node {
public:
    struct Options {
        int openError = 0;          // what open() fails with (EACCES, ENOENT, ...); 0: it opens
        bool readOnly = false;      // the node lets the user read only: an open for writing fails (EACCES)
        bool packetCommands = true; // the driver takes SG_IO; false: ENOTTY, as a driver without it
        bool rawIo = false;         // the caller has CAP_SYS_RAWIO: SG_IO passes every command
    };

    // Registers `path`; `drive` outlives the node. Paths of real files are
    // shadowed while the node exists, so tests use paths that do not exist.
    Node(std::string path, Drive& drive, Options options);
    Node(std::string path, Drive& drive) : Node(std::move(path), drive, Options{}) {}
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& path() const { return path_; }
    Drive& drive() { return drive_; }

    // One line for each system call on the node, in order:
    //   "open O_RDONLY|O_NONBLOCK"
    //   "CDROM_DRIVE_STATUS = CDS_DISC_OK"
    //   "CDROMREADTOCENTRY 3 = 0 (LBA 20000)"
    //   "SG_IO READ CD 20000+75 C2 = GOOD"
    //   "CDROMREADAUDIO 20000+75 = EIO"
    std::vector<std::string> calls() const;
    void clearCalls();

    // For the system-call stand-ins: open() and close() of a descriptor
    // with the open flags, and an ioctl on it. open() and ioctl() return 0
    // or an errno; ioctl() sets `result` to what the call returns.
    int open(int flags);
    void close(int flags);
    int ioctl(int flags, unsigned long request, void* argument, int& result);

private:
    struct Command;
    using Lock = std::unique_lock<std::mutex>;

    // A command the driver sends on its own account, with its error mapping
    // and retries (a unit attention, a drive becoming ready), as the sr
    // driver's sr_do_ioctl does: 0 or a negative errno.
    int driverCommand(Command& command);
    Outcome run(Command& command);
    int driveStatus();
    bool mediaChanged();
    int readTocHeader(void* argument);
    int readTocEntry(void* argument);
    int lastSession(void* argument);
    int readAudio(void* argument);
    int moveTray(bool eject);
    int selectSpeed(int speed);
    int catalogue(void* argument);
    int lockDoor(int flags, bool lock);
    int passThrough(int flags, void* argument, std::string& said);
    void note(std::string line);

    const std::string path_;
    Drive& drive_;
    const Options options_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    int capabilities_ = 0; // CDC_ bits, from the drive's capabilities page
    int useCount_ = 0;
    int openedForData_ = 0;
    bool keepLocked_ = false;
    bool sawChange_ = false;    // a unit attention or media event the driver took up
    bool lastPresent_ = false;  // media present at the last event check
    bool singleFrames_ = false; // CDROMREADAUDIO reads a frame a command since a failure
};

} // namespace spindl::fakecd
