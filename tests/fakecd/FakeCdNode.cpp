/*
 * Plays the part of the Linux CD-ROM driver in front of a simulated drive: open, close and ioctl
 * calls become SCSI command blocks, and the drive's sense data becomes errno values. Most requests
 * go through driverCommand, which retries as a driver would, while status checks, audio reads and
 * SG_IO use run and deal with the outcome themselves. Each call also leaves a line in calls_, with
 * its result or error, for a test to read. The public calls hold the node's lock throughout and
 * the drive takes its own inside, so the order is node first, then drive.
 */
#include "tests/fakecd/FakeCdNode.h"

#include "tests/fakecd/FakeCdRegistry.h"

#include <linux/cdrom.h>
#include <linux/fs.h>
#include <scsi/sg.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>

namespace spindl::fakecd {
namespace {

constexpr int framesPerRead = 75; // what the driver's queue takes at once without C2
constexpr int bytesPerFrame = CD_FRAMESIZE_RAW;
// The most one SG_IO may move: the queue's 256 sectors of 512 bytes.
constexpr unsigned short queueSectors = 256;
// 131072 bytes, which is 55 sectors of 2352 bytes, or 49 with C2 pointers at 2646 each.
// CDROMREADAUDIO is not bound by it and may ask for 75 at once.
constexpr std::size_t largestTransfer = queueSectors * 512;

// An error missing from this list is recorded as "E?", so a new one returned by the node needs a
// case here to be told apart in calls().
const char* errorName(int error)
{
    switch (error) {
    case 0: return "0";
    case EIO: return "EIO";
    case ENOMEDIUM: return "ENOMEDIUM";
    case EBUSY: return "EBUSY";
    case ENOSYS: return "ENOSYS";
    case EINVAL: return "EINVAL";
    case EPERM: return "EPERM";
    case ENOTTY: return "ENOTTY";
    case EOPNOTSUPP: return "EOPNOTSUPP";
    case EACCES: return "EACCES";
    case ENOENT: return "ENOENT";
    case EMSGSIZE: return "EMSGSIZE";
    case EROFS: return "EROFS";
    default: return "E?";
    }
}

const char* commandName(std::uint8_t opcode)
{
    switch (opcode) {
    case 0x00: return "TEST UNIT READY";
    case 0x12: return "INQUIRY";
    case 0x1B: return "START STOP UNIT";
    case 0x1E: return "PREVENT ALLOW MEDIUM REMOVAL";
    case 0x42: return "READ SUB-CHANNEL";
    case 0x43: return "READ TOC/PMA/ATIP";
    case 0x4A: return "GET EVENT STATUS NOTIFICATION";
    case 0x5A: return "MODE SENSE";
    case 0xB6: return "SET STREAMING";
    case 0xBB: return "SET CD SPEED";
    case 0xBE: return "READ CD";
    default: return "COMMAND";
    }
}

const char* statusName(int status)
{
    switch (status) {
    case CDS_NO_INFO: return "CDS_NO_INFO";
    case CDS_NO_DISC: return "CDS_NO_DISC";
    case CDS_TRAY_OPEN: return "CDS_TRAY_OPEN";
    case CDS_DRIVE_NOT_READY: return "CDS_DRIVE_NOT_READY";
    case CDS_DISC_OK: return "CDS_DISC_OK";
    default: return "CDS_?";
    }
}

std::uint32_t bigEndian(const std::uint8_t* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
    return value;
}

void putBigEndian(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) at[i] = static_cast<std::uint8_t>(value & 0xFF);
}

std::string senseText(const Sense& s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02X/%02X/%02X", s.key, s.asc, s.ascq);
    return text;
}

std::string outcomeText(const Outcome& o)
{
    return o.good() ? "GOOD" : "CHECK CONDITION " + senseText(o.sense);
}

// What a descriptor opened read-only may send through SG_IO; the block
// layer lets the rest through only to one open for writing.
bool readOnlyCommand(std::uint8_t opcode)
{
    switch (opcode) {
    case 0x00:
    case 0x03:
    case 0x12:
    case 0x1A:
    case 0x1B:
    case 0x23:
    case 0x25:
    case 0x28:
    case 0x2B:
    case 0x2F:
    case 0x42:
    case 0x43:
    case 0x44:
    case 0x45:
    case 0x46:
    case 0x47:
    case 0x4A:
    case 0x4B:
    case 0x4E:
    case 0x51:
    case 0x52:
    case 0x5A:
    case 0x5C:
    case 0xA4:
    case 0xA8:
    case 0xAC:
    case 0xAD:
    case 0xB9:
    case 0xBA:
    case 0xBC:
    case 0xBE: return true;
    default: return false;
    }
}

// Commands that need a descriptor open for writing. An opcode in neither list is refused unless
// rawIo is set.
bool writeCommand(std::uint8_t opcode)
{
    switch (opcode) {
    case 0x1E:
    case 0x55:
    case 0xA6:
    case 0xA7:
    case 0xB6:
    case 0xBB: return true;
    default: return false;
    }
}

bool openForWriting(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY;
}

// The inverse of msfOf: 0:2:0 is (0 * 60 + 2) * 75 + 0 - 150 = 0. Times before 0:2:0 come out
// negative, which readAudio refuses.
int lbaOf(const cdrom_msf0& msf)
{
    return (msf.minute * CD_SECS + msf.second) * CD_FRAMES + msf.frame - CD_MSF_OFFSET;
}

cdrom_msf0 msfOf(int lba)
{
    const int at = lba + CD_MSF_OFFSET;
    return {static_cast<__u8>(at / (CD_SECS * CD_FRAMES)), static_cast<__u8>(at / CD_FRAMES % CD_SECS),
            static_cast<__u8>(at % CD_FRAMES)};
}

} // namespace

// A command block with room for 16 bytes, and a view of the caller's buffer, which must outlive
// it. The bytes a block does not fill are zero.
struct Node::Command {
    std::array<std::uint8_t, 16> cdb{};
    std::size_t length = 6;
    std::span<std::uint8_t> data;

    Command(std::initializer_list<std::uint8_t> block, std::span<std::uint8_t> buffer = {})
        : length(block.size()),
          data(buffer)
    {
        // Copied without a length check, so a block must fit in 16 bytes; the longest one built
        // here has 12.
        std::copy(block.begin(), block.end(), cdb.begin());
    }
    std::span<const std::uint8_t> block() const { return {cdb.data(), length}; }
};

Node::Node(std::string path, Drive& drive, Options options) : path_(std::move(path)), drive_(drive), options_(options)
{
    // The driver learns what the drive can do when it finds it.
    std::array<std::uint8_t, 32> page{};
    // A drive given a disc before this answers first with a unit attention. driverCommand asks
    // again, and run remembers the change for the first mediaChanged.
    Command sense({0x5A, 0x00, 0x2A, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(page.size()), 0}, page);
    capabilities_ = CDC_SELECT_SPEED | CDC_MULTI_SESSION | CDC_MCN | CDC_MEDIA_CHANGED | CDC_PLAY_AUDIO | CDC_RESET |
                    CDC_DRIVE_STATUS | CDC_GENERIC_PACKET | CDC_CD_R | CDC_CD_RW;
    if (driverCommand(sense) == 0) {
        // Byte 6 of the page, after the 8-byte header. A tray drive gives 0x29 when unlocked:
        // opens, locks, loading type 1, so it gets CDC_CLOSE_TRAY as well.
        const std::uint8_t mechanism = page[8 + 6];
        if (mechanism & 0x08) capabilities_ |= CDC_OPEN_TRAY;
        if (mechanism & 0x01) capabilities_ |= CDC_LOCK;
        // A caddy, a slot or a laptop's pop-up tray cannot pull itself in.
        const int loading = mechanism >> 5;
        if (loading != 0 && loading != 2) capabilities_ |= CDC_CLOSE_TRAY;
    }
    // The starting point for mediaChanged, which reports a difference from it. A disc on an open
    // tray counts as absent.
    lastPresent_ = drive_.hasDisc() && !drive_.trayOut();
    // Registered last, when the capabilities and the presence are already set.
    registerNode(path_, this);
}

Node::~Node()
{
    unregisterNode(this);
}

std::vector<std::string> Node::calls() const
{
    Lock lock(mutex_);
    return calls_;
}

void Node::clearCalls()
{
    Lock lock(mutex_);
    calls_.clear();
}

// Takes no lock: the caller holds it, as open, close and ioctl do.
void Node::note(std::string line)
{
    calls_.push_back(std::move(line));
}

Outcome Node::run(Command& command)
{
    Outcome outcome = drive_.execute(command.block(), command.data);
    // The SCSI layer marks a removable device changed at any unit attention.
    if (outcome.sense == sense::mediumChanged) sawChange_ = true;
    return outcome;
}

// Returns 0 or an errno value. Unit attentions and waits share one count, so a command is sent at
// most 11 times.
int Node::driverCommand(Command& command)
{
    for (int retries = 0;; ++retries) {
        const Outcome outcome = run(command);
        if (outcome.good()) return 0;
        const Sense& s = outcome.sense;
        switch (s.key) {
        case 0x06:
            if (retries < 10) continue;
            return ENOMEDIUM;
        case 0x02:
            // Becoming ready: the driver waits two seconds and asks again.
            if (s.asc == 0x04 && s.ascq == 0x01 && retries < 10) {
                // With a clock this moves the simulated time on, so the default spin-up of 1500 ms
                // is over after one wait. Without one the drive is never becoming ready.
                drive_.wait(Milliseconds(2000));
                continue;
            }
            return ENOMEDIUM;
        // Tells a command the drive does not know from one it refuses for another reason.
        case 0x05: return s.asc == 0x20 && s.ascq == 0x00 ? EOPNOTSUPP : EIO;
        default: return EIO;
        }
    }
}

int Node::open(int flags)
{
    Lock lock(mutex_);
    std::string line = std::string("open ") + (openForWriting(flags) ? "O_RDWR" : "O_RDONLY") +
                       ((flags & O_NONBLOCK) ? "|O_NONBLOCK" : "");
    // The checks run in a fixed order and the first error stands, so openError hides the later
    // ones.
    int error = options_.openError;
    if (error == 0 && options_.readOnly && openForWriting(flags)) error = EACCES;
    if (error == 0 && !(flags & O_NONBLOCK)) {
        // Opened for data: the tray is closed if it can be, a disc must be
        // there, a write needs a writable disc, and the door is locked.
        if (drive_.trayOut() && (capabilities_ & CDC_CLOSE_TRAY)) moveTray(false);
        if (driveStatus() != CDS_DISC_OK)
            error = ENOMEDIUM;
        else if (openForWriting(flags))
            error = EROFS;
        else if (openedForData_++ == 0 && (capabilities_ & CDC_LOCK)) {
            Command prevent({0x1E, 0, 0, 0, 0x01, 0});
            driverCommand(prevent);
        }
    }
    if (error == 0) ++useCount_;
    note(line + (error ? std::string(" = ") + errorName(error) : std::string()));
    return error;
}

// Needs the flags of the matching open, as O_NONBLOCK decides whether openedForData_ goes down. A
// lock set through CDROM_LOCKDOOR outlasts the last close.
void Node::close(int flags)
{
    Lock lock(mutex_);
    --useCount_;
    if (!(flags & O_NONBLOCK) && --openedForData_ == 0 && !keepLocked_ && (capabilities_ & CDC_LOCK)) {
        Command allow({0x1E, 0, 0, 0, 0x00, 0});
        driverCommand(allow);
    }
    note("close");
}

// Returns the errno value and puts the call's own return value in `result`, -1 on an error. The
// pointer is also read as a plain number, for the requests that pass one in its place.
int Node::ioctl(int flags, unsigned long request, void* argument, int& result)
{
    Lock lock(mutex_);
    const auto value = static_cast<int>(reinterpret_cast<std::intptr_t>(argument));
    auto can = [&](int capability) { return (capabilities_ & capability) != 0; };
    result = 0;
    int error = 0;
    std::string line;
    std::string said;
    switch (request) {
    case CDROM_GET_CAPABILITY: {
        line = "CDROM_GET_CAPABILITY";
        result = capabilities_;
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", capabilities_);
        said = hex;
        break;
    }
    case CDROM_DRIVE_STATUS:
        line = "CDROM_DRIVE_STATUS";
        if (!can(CDC_DRIVE_STATUS)) {
            error = ENOSYS;
        } else {
            result = driveStatus();
            said = statusName(result);
        }
        break;
    case CDROM_MEDIA_CHANGED:
        line = "CDROM_MEDIA_CHANGED";
        if (!can(CDC_MEDIA_CHANGED))
            error = ENOSYS;
        else
            result = mediaChanged() ? 1 : 0;
        break;
    case CDROMREADTOCHDR:
        line = "CDROMREADTOCHDR";
        error = readTocHeader(argument);
        if (error == 0) {
            const auto* header = static_cast<cdrom_tochdr*>(argument);
            said = std::to_string(header->cdth_trk0) + ".." + std::to_string(header->cdth_trk1);
        }
        break;
    case CDROMREADTOCENTRY: {
        auto* entry = static_cast<cdrom_tocentry*>(argument);
        // Put together before the call from what the caller asked; the address is added
        // afterwards, when readTocEntry has filled it in.
        line = "CDROMREADTOCENTRY " +
               (entry->cdte_track == CDROM_LEADOUT ? std::string("lead-out") : std::to_string(entry->cdte_track));
        error = readTocEntry(argument);
        if (error == 0)
            said =
                (entry->cdte_format == CDROM_LBA ? "LBA " + std::to_string(entry->cdte_addr.lba) : std::string("MSF")) +
                ((entry->cdte_ctrl & CDROM_DATA_TRACK) ? " data" : "");
        break;
    }
    case CDROMMULTISESSION:
        line = "CDROMMULTISESSION";
        error = lastSession(argument);
        if (error == 0) said = "LBA " + std::to_string(static_cast<cdrom_multisession*>(argument)->addr.lba);
        break;
    case CDROMREADAUDIO: {
        const auto* read = static_cast<cdrom_read_audio*>(argument);
        line = "CDROMREADAUDIO " +
               std::to_string(read->addr_format == CDROM_MSF ? lbaOf(read->addr.msf) : read->addr.lba) + "+" +
               std::to_string(read->nframes);
        error = readAudio(argument);
        break;
    }
    case CDROMEJECT:
        line = "CDROMEJECT";
        if (!can(CDC_OPEN_TRAY))
            error = ENOSYS;
        else if (useCount_ != 1 || keepLocked_)
            error = EBUSY;
        else
            error = moveTray(true);
        break;
    case CDROMCLOSETRAY:
        line = "CDROMCLOSETRAY";
        error = can(CDC_CLOSE_TRAY) ? moveTray(false) : ENOSYS;
        break;
    case CDROM_LOCKDOOR:
        line = "CDROM_LOCKDOOR " + std::to_string(value);
        error = lockDoor(flags, value != 0);
        break;
    case CDROM_SELECT_SPEED:
        line = "CDROM_SELECT_SPEED " + std::to_string(value);
        error = can(CDC_SELECT_SPEED) ? selectSpeed(value) : ENOSYS;
        break;
    case CDROM_GET_MCN:
        line = "CDROM_GET_MCN";
        error = can(CDC_MCN) ? catalogue(argument) : ENOSYS;
        if (error == 0) said = reinterpret_cast<const char*>(static_cast<cdrom_mcn*>(argument)->medium_catalog_number);
        break;
    case BLKSECTGET:
        line = "BLKSECTGET";
        *static_cast<unsigned short*>(argument) = queueSectors;
        said = std::to_string(queueSectors) + " sectors";
        break;
    case SG_IO: error = passThrough(flags, argument, line); break;
    default: {
        char hex[32];
        std::snprintf(hex, sizeof hex, "ioctl 0x%lx", request);
        line = hex;
        error = ENOTTY;
        break;
    }
    }
    if (error != 0) {
        result = -1;
        said = errorName(error);
    } else if (said.empty() && request != SG_IO) {
        said = std::to_string(result);
    }
    note(line + (said.empty() ? std::string() : " = " + said));
    return error;
}

// Turns sense data and the media status into one of the CDS_ values. It sends commands, so it can
// use up a unit attention, which run remembers, and a queued media event.
int Node::driveStatus()
{
    // TEST UNIT READY, asked again after a unit attention or two.
    Command ready({0x00, 0, 0, 0, 0, 0});
    Outcome outcome;
    for (int tries = 0; tries < 3; ++tries) {
        outcome = run(ready);
        if (outcome.sense != sense::mediumChanged) break;
    }
    if (outcome.good()) return CDS_DISC_OK;
    const Sense& s = outcome.sense;
    if (s == sense::becomingReady) return CDS_DRIVE_NOT_READY;
    // The media event tells the tray from an empty drive.
    std::array<std::uint8_t, 8> event{};
    Command status({0x4A, 0x01, 0, 0, 0x10, 0, 0, 0, static_cast<std::uint8_t>(event.size()), 0}, event);
    // The reply must hold an event class, and it must be the media class, 4. Its byte 5 has 0x02
    // for a disc present and 0x01 for an open tray.
    if (run(status).good() && (event[2] & 0x80) == 0 && (event[2] & 0x07) == 0x04) {
        if (event[5] & 0x02) return CDS_DISC_OK;
        return (event[5] & 0x01) ? CDS_TRAY_OPEN : CDS_NO_DISC;
    }
    // Without a usable media status the sense data alone has to decide.
    if (s.key == 0x02 && s.asc == 0x04 && s.ascq == 0x02) return CDS_TRAY_OPEN;
    if (s.key == 0x02 && s.asc == 0x04) return CDS_DISC_OK;
    return s.asc == 0x3A ? CDS_NO_DISC : CDS_TRAY_OPEN;
}

// Reports a change once and then clears it. After a disc goes in, the first call gives true from
// the new-media event and the unit attention; the next finds the drive becoming ready, with a
// medium present as before, and gives false.
bool Node::mediaChanged()
{
    // The driver's event check: a media event, then TEST UNIT READY for
    // whether a medium is there; a unit attention met anywhere counts.
    std::array<std::uint8_t, 8> event{};
    Command status({0x4A, 0x01, 0, 0, 0x10, 0, 0, 0, static_cast<std::uint8_t>(event.size()), 0}, event);
    bool changed = false;
    if (run(status).good() && (event[2] & 0x80) == 0) changed = event[4] == 0x02 || event[4] == 0x04;
    Command ready({0x00, 0, 0, 0, 0, 0});
    const Outcome outcome = run(ready);
    // Anything but 3A, no medium, counts as present, a spin-up or a unit attention included.
    const bool present = outcome.good() || outcome.sense.asc != 0x3A;
    // Catches a disc that has gone: a removal event is not counted above, and driveStatus may have
    // taken it already.
    if (present != lastPresent_) sawChange_ = true;
    lastPresent_ = present;
    changed = changed || sawChange_;
    sawChange_ = false;
    return changed;
}

int Node::readTocHeader(void* argument)
{
    std::array<std::uint8_t, 12> reply{};
    // Asks from track 0 with room for 12 bytes, though just the first and last track numbers are
    // used. The drive cuts the rest off.
    Command toc({0x43, 0, 0, 0, 0, 0, 0, 0, 12, 0}, reply);
    if (const int error = driverCommand(toc)) return error;
    auto* header = static_cast<cdrom_tochdr*>(argument);
    header->cdth_trk0 = reply[2];
    header->cdth_trk1 = reply[3];
    return 0;
}

int Node::readTocEntry(void* argument)
{
    auto* entry = static_cast<cdrom_tocentry*>(argument);
    if (entry->cdte_format != CDROM_MSF && entry->cdte_format != CDROM_LBA) return EINVAL;
    // The driver asks in MSF whatever was asked for, and converts.
    std::array<std::uint8_t, 12> reply{};
    // With 12 bytes of room the reply is the 4-byte header and the one entry asked for.
    // CDROM_LEADOUT goes through as the track number 0xAA.
    Command toc({0x43, 0x02, 0, 0, 0, 0, entry->cdte_track, 0, 12, 0}, reply);
    if (const int error = driverCommand(toc)) return error;
    // Takes the byte apart again: 0x14 is ADR 1 with control 4, a data track.
    entry->cdte_ctrl = reply[5] & 0x0F;
    entry->cdte_adr = reply[5] >> 4;
    entry->cdte_datamode = (entry->cdte_ctrl & CDROM_DATA_TRACK) ? 1 : 0;
    const cdrom_msf0 msf{reply[9], reply[10], reply[11]};
    if (entry->cdte_format == CDROM_LBA)
        entry->cdte_addr.lba = lbaOf(msf);
    else
        entry->cdte_addr.msf = msf;
    return 0;
}

int Node::lastSession(void* argument)
{
    auto* session = static_cast<cdrom_multisession*>(argument);
    if (session->addr_format != CDROM_MSF && session->addr_format != CDROM_LBA) return EINVAL;
    // The session info, with the format in the control byte as the driver
    // sends it; a disc of one session (or none read) starts at 0.
    std::array<std::uint8_t, 12> reply{};
    Command info({0x43, 0, 0, 0, 0, 0, 0, 0, 12, 0x40}, reply);
    std::int64_t start = 0;
    // The reply must be complete, with a length of 10 after the length field, and the last session
    // must begin after track 1. A failed command is not passed on: the start stays 0 and the call
    // succeeds.
    if (driverCommand(info) == 0 && bigEndian(reply.data(), 2) >= 0x0A && reply[6] > 1)
        start = static_cast<std::int32_t>(bigEndian(reply.data() + 8, 4));
    session->xa_flag = start > 0 ? 1 : 0;
    if (session->addr_format == CDROM_LBA)
        session->addr.lba = static_cast<int>(start);
    else
        session->addr.msf = msfOf(static_cast<int>(start));
    return 0;
}

// Reads up to 75 frames into the caller's buffer, which must hold 2352 bytes for each. Failures
// come back as EIO with no word on which frame it was.
int Node::readAudio(void* argument)
{
    const auto* read = static_cast<cdrom_read_audio*>(argument);
    int lba = 0;
    if (read->addr_format == CDROM_MSF)
        lba = lbaOf(read->addr.msf);
    else if (read->addr_format == CDROM_LBA)
        lba = read->addr.lba;
    else
        return EINVAL;
    if (lba < 0 || read->nframes <= 0 || read->nframes > CD_FRAMES) return EINVAL;
    // READ CD of CD-DA sectors, the 2352 bytes and nothing else, as many
    // frames a command as the queue takes.
    auto attempt = [&] {
        const int most = singleFrames_ ? 1 : framesPerRead;
        for (int done = 0; done < read->nframes;) {
            const int frames = std::min(most, read->nframes - done);
            const int at = lba + done;
            Command command({0xBE, 0x04, static_cast<std::uint8_t>(at >> 24), static_cast<std::uint8_t>(at >> 16),
                             static_cast<std::uint8_t>(at >> 8), static_cast<std::uint8_t>(at), 0,
                             static_cast<std::uint8_t>(frames >> 8), static_cast<std::uint8_t>(frames), 0xF8, 0, 0},
                            std::span(read->buf + static_cast<std::size_t>(done) * bytesPerFrame,
                                      static_cast<std::size_t>(frames) * bytesPerFrame));
            // Uses run, not driverCommand, so a unit attention is not asked again here. It fails
            // this attempt, and the second one reads frame by frame.
            if (!run(command).good()) return EIO;
            done += frames;
        }
        return 0;
    };
    const int error = attempt();
    // A single frame has nothing to split, so its failure is final and leaves the mode as it was.
    if (error == 0 || singleFrames_ || read->nframes == 1) return error;
    // After a failed read of several frames the driver reads one a command,
    // from then on.
    singleFrames_ = true;
    // Starts again at the first frame and reads the good ones twice. A sector that fails once is
    // readable by now, so the call can still succeed.
    return attempt();
}

int Node::moveTray(bool eject)
{
    // The drive refuses to eject while locked, so the door is unlocked first. The 0x02 sent next
    // ejects and 0x03 loads.
    if (eject && (capabilities_ & CDC_LOCK)) {
        Command allow({0x1E, 0, 0, 0, 0x00, 0});
        if (const int error = driverCommand(allow)) return error;
    }
    Command startStop({0x1B, 0, 0, 0, static_cast<std::uint8_t>(eject ? 0x02 : 0x03), 0});
    return driverCommand(startStop);
}

int Node::lockDoor(int, bool lock)
{
    if (!(capabilities_ & CDC_LOCK)) return EOPNOTSUPP;
    // Set before the count is checked, so an unlock refused with EBUSY still clears it, and the
    // last data close then unlocks the door.
    keepLocked_ = lock;
    if (useCount_ != 1 && !lock && !options_.rawIo) return EBUSY;
    Command prevent({0x1E, 0, 0, 0, static_cast<std::uint8_t>(lock ? 0x01 : 0x00), 0});
    return driverCommand(prevent);
}

int Node::selectSpeed(int speed)
{
    // 0 asks for the fastest. Other speeds are sent in kilobytes per second and capped to the
    // field's two bytes: 24 gives 4248, which the drive takes as 24x.
    const unsigned kilobytes = speed == 0 ? 0xFFFF : std::min<unsigned>(static_cast<unsigned>(speed) * 177, 0xFFFF);
    Command set({0xBB, 0, static_cast<std::uint8_t>(kilobytes >> 8), static_cast<std::uint8_t>(kilobytes), 0xFF, 0xFF,
                 0, 0, 0, 0, 0, 0});
    // Any failure is EIO here, even from a drive that does not know the command.
    return driverCommand(set) == 0 ? 0 : EIO;
}

int Node::catalogue(void* argument)
{
    std::array<std::uint8_t, 24> reply{};
    Command subChannel({0x42, 0, 0x40, 0x02, 0, 0, 0, 0, 24, 0}, reply);
    if (const int error = driverCommand(subChannel)) return error;
    auto* mcn = static_cast<cdrom_mcn*>(argument);
    // The 13 digits start at byte 9. A disc without a number leaves zeros there, so the caller
    // gets an empty string and no error.
    std::copy_n(reply.begin() + 9, 13, mcn->medium_catalog_number);
    mcn->medium_catalog_number[13] = 0;
    return 0;
}

// An errno value means the command was not sent. Once it has been, the call returns 0 even if the
// drive refused it, and the caller must look at the status and sense data in the header.
int Node::passThrough(int flags, void* argument, std::string& line)
{
    line = "SG_IO";
    if (!options_.packetCommands) return ENOTTY;
    auto* request = static_cast<sg_io_hdr_t*>(argument);
    if (request->interface_id != 'S') return EINVAL;
    if (request->cmd_len < 6 || request->cmd_len > 16) return EMSGSIZE;
    Command command({});
    command.length = request->cmd_len;
    std::copy_n(request->cmdp, request->cmd_len, command.cdb.begin());
    const std::uint8_t opcode = command.cdb[0];
    // The name is added before the remaining checks, so that a command refused below is still
    // recorded with it.
    line += std::string(" ") + commandName(opcode);
    if (opcode == 0xBE) {
        line += " " + std::to_string(static_cast<std::int32_t>(bigEndian(command.cdb.data() + 2, 4))) + "+" +
                std::to_string(bigEndian(command.cdb.data() + 6, 3)) + ((command.cdb[9] & 0x06) ? " C2" : "");
    } else if (opcode == 0x43) {
        line += " format " + std::to_string((command.cdb[2] & 0x0F) != 0 ? command.cdb[2] & 0x0F : command.cdb[9] >> 6);
    }
    if (request->dxfer_len > largestTransfer) return EIO;
    // rawIo lets everything through. Otherwise READ CD works on a read-only descriptor, while SET
    // CD SPEED needs one open for writing.
    if (!options_.rawIo && !readOnlyCommand(opcode) && !(writeCommand(opcode) && openForWriting(flags))) return EPERM;
    if (request->dxfer_direction != SG_DXFER_NONE)
        command.data = std::span(static_cast<std::uint8_t*>(request->dxferp), request->dxfer_len);

    const Outcome outcome = run(command);
    request->status = outcome.good() ? 0x00 : 0x02;
    request->masked_status = static_cast<unsigned char>(request->status >> 1);
    request->msg_status = 0;
    request->host_status = 0;
    request->driver_status = outcome.good() ? 0 : 0x08; // DRIVER_SENSE
    request->info = outcome.good() ? SG_INFO_OK : SG_INFO_CHECK;
    // What was asked for and not moved: an INQUIRY with room for 96 bytes returns 36 and leaves
    // 60.
    request->resid =
        static_cast<int>(request->dxfer_len - std::min<std::size_t>(outcome.transferred, request->dxfer_len));
    request->duration = 0;
    request->sb_len_wr = 0;
    if (!outcome.good() && request->sbp && request->mx_sb_len > 0) {
        // Fixed-format sense data, with the failing sector where there is one.
        std::array<std::uint8_t, 18> sense{};
        // 0x80 says that bytes 3 to 6 are valid; they hold the sector the read stopped at. The 10
        // in byte 7 is the number of bytes after it, 18 in all.
        sense[0] = static_cast<std::uint8_t>(0x70 | (outcome.lba ? 0x80 : 0));
        sense[2] = outcome.sense.key;
        if (outcome.lba) putBigEndian(&sense[3], static_cast<std::uint32_t>(*outcome.lba), 4);
        sense[7] = 10;
        sense[12] = outcome.sense.asc;
        sense[13] = outcome.sense.ascq;
        // Cut to the caller's buffer. It takes 14 bytes to reach the last of the three sense
        // codes.
        const std::size_t n = std::min<std::size_t>(request->mx_sb_len, sense.size());
        std::copy_n(sense.begin(), n, request->sbp);
        request->sb_len_wr = static_cast<unsigned char>(n);
    }
    line += " = " + outcomeText(outcome);
    return 0;
}

} // namespace spindl::fakecd
