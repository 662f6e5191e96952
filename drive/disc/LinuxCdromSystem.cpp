/*
 * Answers drive calls with Linux ioctls on a descriptor that open() hands out and the caller
 * passes back. Plain queries and audio reads use the cdrom driver's own requests, while C2 reads,
 * streaming speed, CD-Text and raw commands are packed by hand into SCSI blocks and go through
 * sendScsi(). Failures come back as errno values, and parsed results reach the out parameters
 * after the request has succeeded. The class has no fields, so the one instance in
 * linuxCdromSystem() keeps nothing between calls.
 */
#include "drive/disc/CdromSystem.h"

#include "drive/disc/UdevWatchModule.h"

#include <linux/cdrom.h>
#include <linux/fs.h>
#include <scsi/sg.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace spindl {
namespace {

// 0, or the errno of the failed call.
int outcome(int result)
{
    // errno is read at once, before another call can overwrite it. Positive ioctl results count as
    // success too.
    return result < 0 ? errno : 0;
}

// Works from the last byte back to the first, taking the low byte of `value` each time: 1000 in 4
// bytes becomes 00 00 03 E8. Bytes of `value` beyond that width are dropped silently.
void putBigEndian(unsigned char* at, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) at[i] = static_cast<unsigned char>(value & 0xFF);
}

// Seen from the host: `in` is drive to memory. With `none`, sendScsi() ignores its data span.
enum class Direction { none, in, out };

// Sends one SCSI command over SG_IO. 0, or an errno: the ioctl's own, or for
// an error status EOPNOTSUPP (the drive does not take the command),
// ENOMEDIUM (no disc) or EIO (anything else: a read error).
int sendScsi(int descriptor, std::span<const std::uint8_t> command, Direction direction, std::span<std::byte> data,
             unsigned timeoutMs)
{
    std::array<unsigned char, 16> block{};
    // Six bytes is the shortest SCSI command, 16 what `block` holds, and the transfer length field
    // is an unsigned int, hence UINT_MAX.
    if (command.size() < 6 || command.size() > block.size() || data.size() > UINT_MAX) return EINVAL;
    std::copy(command.begin(), command.end(), block.begin());
    std::array<unsigned char, 64> sense{};
    sg_io_hdr_t request{};
    request.interface_id = 'S';
    request.dxfer_direction = direction == Direction::in    ? SG_DXFER_FROM_DEV
                              : direction == Direction::out ? SG_DXFER_TO_DEV
                                                            : SG_DXFER_NONE;
    request.cmd_len = static_cast<unsigned char>(command.size());
    request.cmdp = block.data();
    request.dxferp = direction == Direction::none ? nullptr : data.data();
    request.dxfer_len = direction == Direction::none ? 0 : static_cast<unsigned>(data.size());
    request.mx_sb_len = sense.size();
    request.sbp = sense.data();
    request.timeout = timeoutMs;
    // ENOTTY and EINVAL here mean that the node does not take SG_IO or this request, so they fold
    // into the same answer as a drive that rejects the command.
    if (::ioctl(descriptor, SG_IO, &request) < 0) return errno == ENOTTY || errno == EINVAL ? EOPNOTSUPP : errno;
    // A successful ioctl says only that the request was carried out; whether the drive completed
    // the command without error is in `info`.
    if ((request.info & SG_INFO_OK_MASK) == SG_INFO_OK) return 0;
    // Both sense layouts are read up to index 2, so at least three bytes must have been written.
    if (request.sb_len_wr > 2) {
        // Response codes 0x72 and up keep the key in byte 1 and the additional code in byte 2;
        // 0x70 and 0x71 keep them in bytes 2 and 12. The mask removes the top bit, which is a
        // separate flag. Sense starting 70 00 02 with 3A at byte 12 gives key 2 and asc 0x3A, so
        // ENOMEDIUM.
        const bool descriptorFormat = (sense[0] & 0x7F) >= 0x72;
        const int key = (descriptorFormat ? sense[1] : sense[2]) & 0x0F;
        // Sense too short to reach byte 12 gives 0, which turns a NOT READY into plain EIO.
        const int asc = descriptorFormat ? sense[2] : (request.sb_len_wr > 12 ? sense[12] : 0);
        if (key == 0x05) // ILLEGAL REQUEST
            return EOPNOTSUPP;
        if (key == 0x02 && asc == 0x3A) // NOT READY, MEDIUM NOT PRESENT
            return ENOMEDIUM;
    }
    return EIO;
}

class LinuxCdromSystem final : public CdromSystem {
public:
    // Asks for read and write access first and falls back to reading only. O_NONBLOCK lets the
    // node open with no disc in the drive, which the tray and status calls depend on. `descriptor`
    // is set on success alone, and the caller then has to close it.
    int open(const std::string& path, int& descriptor) override
    {
        int error = 0;
        for (const int access : {O_RDWR, O_RDONLY}) {
            int fd = -1;
            do {
                fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
            if (fd >= 0) {
                descriptor = fd;
                return 0;
            }
            // Overwritten by the second attempt, so when both are refused the caller gets the
            // errno of the read-only one. Other errors, such as ENOENT, end the loop at once.
            error = errno;
            // A node the user may only read, or a drive that takes no writer.
            if (error != EACCES && error != EPERM && error != EROFS) break;
        }
        return error;
    }

    void close(int descriptor) override { ::close(descriptor); }

    // Returns bare names such as "sr0", in directory order. The error_code overloads keep a
    // failure from throwing: it ends the loop, and the names gathered so far are returned without
    // a sign of it.
    std::vector<std::string> deviceNames() override
    {
        std::vector<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator entry("/dev", error), end; !error && entry != end;
             entry.increment(error))
            names.push_back(entry->path().filename().string());
        return names;
    }

    int capabilities(int descriptor, CdromCapabilities& out) override
    {
        // The result is a bit mask when it is not negative, so it cannot go through outcome().
        const int bits = ::ioctl(descriptor, CDROM_GET_CAPABILITY, 0);
        if (bits < 0) return errno;
        out.openTray = (bits & CDC_OPEN_TRAY) != 0;
        out.closeTray = (bits & CDC_CLOSE_TRAY) != 0;
        out.mediaChanged = (bits & CDC_MEDIA_CHANGED) != 0;
        // The block layer's most sectors of 512 bytes in one request.
        unsigned short sectors = 0;
        // A failure here does not fail the call: `largestTransfer` just keeps the value it came
        // with. 256 sectors give 131072 bytes. The kernel writes an unsigned short, so `sectors`
        // must stay that type.
        if (::ioctl(descriptor, BLKSECTGET, &sectors) == 0 && sectors > 0)
            out.largestTransfer = std::size_t{sectors} * 512;
        return 0;
    }

    int driveStatus(int descriptor, CdromDriveStatus& out) override
    {
        const int status = ::ioctl(descriptor, CDROM_DRIVE_STATUS, CDSL_CURRENT);
        if (status < 0) return errno;
        switch (status) {
        case CDS_NO_DISC: out = CdromDriveStatus::noDisc; break;
        case CDS_TRAY_OPEN: out = CdromDriveStatus::trayOpen; break;
        case CDS_DRIVE_NOT_READY: out = CdromDriveStatus::notReady; break;
        case CDS_DISC_OK: out = CdromDriveStatus::discOk; break;
        // Takes in CDS_NO_INFO as well as values this switch does not know.
        default: out = CdromDriveStatus::noInfo; break;
        }
        return 0;
    }

    int mediaChanged(int descriptor, bool& changed) override
    {
        const int result = ::ioctl(descriptor, CDROM_MEDIA_CHANGED, CDSL_CURRENT);
        if (result < 0) return errno;
        changed = result > 0;
        return 0;
    }

    int tocHeader(int descriptor, CdromTocHeader& out) override
    {
        cdrom_tochdr header{};
        if (::ioctl(descriptor, CDROMREADTOCHDR, &header) < 0) return errno;
        out.firstTrack = header.cdth_trk0;
        out.lastTrack = header.cdth_trk1;
        return 0;
    }

    int tocEntry(int descriptor, int track, CdromTocEntry& out) override
    {
        // The driver's track field is one byte wide. The range lets 0xAA through, the lead-out,
        // whose address is where the last track ends.
        if (track < 1 || track > 0xFF) return EINVAL;
        cdrom_tocentry entry{};
        entry.cdte_track = static_cast<__u8>(track);
        // The address comes back in a union; asking for CDROM_LBA is what makes reading its `lba`
        // member right, rather than minutes, seconds and frames.
        entry.cdte_format = CDROM_LBA;
        if (::ioctl(descriptor, CDROMREADTOCENTRY, &entry) < 0) return errno;
        out.lba = entry.cdte_addr.lba;
        out.data = (entry.cdte_ctrl & CDROM_DATA_TRACK) != 0;
        // The lowest control bit means pre-emphasis on audio tracks only, so data tracks mask it
        // out: control 0x01 is audio with pre-emphasis, 0x05 is data without.
        out.preEmphasis = !out.data && (entry.cdte_ctrl & 0x01) != 0;
        return 0;
    }

    int lastSessionStart(int descriptor, std::int64_t& lba) override
    {
        cdrom_multisession session{};
        session.addr_format = CDROM_LBA;
        if (::ioctl(descriptor, CDROMMULTISESSION, &session) < 0) return errno;
        // The address means something only on a disc of more than one
        // session (or an XA disc), which the driver flags.
        lba = session.xa_flag != 0 ? session.addr.lba : 0;
        return 0;
    }

    int readAudio(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out) override
    {
        // The driver gets a bare pointer with no size, so the room must be checked here: 10 frames
        // need 23520 bytes. `frames < 1` comes first, so a negative count is refused before its
        // cast can wrap.
        if (frames < 1 || frames > cdromMaxFramesPerRead || lba < 0 || lba > INT_MAX ||
            out.size() < static_cast<std::size_t>(frames) * CD_FRAMESIZE_RAW)
            return EINVAL;
        cdrom_read_audio request{};
        request.addr.lba = static_cast<int>(lba);
        request.addr_format = CDROM_LBA;
        request.nframes = frames;
        request.buf = reinterpret_cast<__u8*>(out.data());
        return outcome(::ioctl(descriptor, CDROMREADAUDIO, &request));
    }

    int eject(int descriptor) override { return outcome(::ioctl(descriptor, CDROMEJECT, 0)); }

    int closeTray(int descriptor) override { return outcome(::ioctl(descriptor, CDROMCLOSETRAY, 0)); }

    int scsiCommand(int descriptor, std::span<const std::uint8_t> command) override
    {
        // A tray moves in a few seconds at worst.
        const int error = sendScsi(descriptor, command, Direction::none, {}, 10000);
        // The two special meanings sendScsi() gives are folded away, so callers see a plain
        // failure for a rejected command or a missing disc.
        return error == EOPNOTSUPP || error == ENOMEDIUM ? EIO : error;
    }

    int readAudioWithC2(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out,
                        std::span<std::uint8_t> c2) override
    {
        constexpr std::size_t withPointers = CD_FRAMESIZE_RAW + cdromC2BytesPerSector;
        // A negative `frames` wraps here, but the first test below returns before `count` is used.
        const auto count = static_cast<std::size_t>(frames);
        if (frames < 1 || frames > cdromMaxFramesPerRead || lba < 0 || lba > INT_MAX ||
            out.size() < count * CD_FRAMESIZE_RAW || c2.size() < count * cdromC2BytesPerSector)
            return EINVAL;
        // READ CD: sector type CD-DA, the user data (2352 bytes) and the C2
        // error bits (294) of each sector, one after the other.
        std::array<std::uint8_t, 12> command{0xBE, 0x04};
        // Bytes 2 to 5 hold the first sector and 6 to 8 the number of sectors: sector 150 is
        // written as 00 00 00 96.
        putBigEndian(&command[2], static_cast<std::uint64_t>(lba), 4);
        putBigEndian(&command[6], count, 3);
        command[9] = 0x10 | 0x02;
        // The drive interleaves audio and error bits, so the transfer needs a buffer of its own
        // before it can be split into the two spans.
        std::vector<std::byte> both(count * withPointers);
        // A damaged sector can keep a drive retrying for many seconds.
        if (const int error = sendScsi(descriptor, command, Direction::in, both, 30000); error != 0) return error;
        for (std::size_t i = 0; i < count; ++i) {
            // With 2352 + 294 = 2646 bytes a sector, sector 1 starts at 2646 in `both`, and its
            // parts go to 2352 in `out` and 294 in `c2`.
            const std::byte* sector = both.data() + i * withPointers;
            std::copy_n(sector, CD_FRAMESIZE_RAW, out.data() + i * CD_FRAMESIZE_RAW);
            std::transform(sector + CD_FRAMESIZE_RAW, sector + withPointers, c2.data() + i * cdromC2BytesPerSector,
                           [](std::byte b) { return static_cast<std::uint8_t>(b); });
        }
        return 0;
    }

    int selectSpeed(int descriptor, int speed) override
    {
        // The speed is passed by value as the ioctl argument, not through a pointer.
        return outcome(::ioctl(descriptor, CDROM_SELECT_SPEED, speed));
    }

    int setStreaming(int descriptor, std::int64_t lastLba, int kilobytesPerSecond) override
    {
        // The end address has four bytes in the descriptor, hence the UINT32_MAX limit.
        if (lastLba < 0 || lastLba > UINT32_MAX || kilobytesPerSecond < 1) return EINVAL;
        // One performance descriptor: read and write `kilobytesPerSecond`
        // kilobytes in 1000 ms over the whole disc.
        std::array<std::byte, 28> performance{};
        // Bytes 0 to 7 stay zero, so no option flag is set and the range starts at sector 0. A
        // rate is a size followed by a time: 176 and 1000 ask for about single speed.
        auto* bytes = reinterpret_cast<unsigned char*>(performance.data());
        putBigEndian(bytes + 8, static_cast<std::uint64_t>(lastLba), 4);
        putBigEndian(bytes + 12, static_cast<std::uint64_t>(kilobytesPerSecond), 4);
        putBigEndian(bytes + 16, 1000, 4);
        putBigEndian(bytes + 20, static_cast<std::uint64_t>(kilobytesPerSecond), 4);
        putBigEndian(bytes + 24, 1000, 4);
        std::array<std::uint8_t, 12> command{0xB6};
        // The drive learns from these two bytes how much data follows: 28, written 00 1C.
        putBigEndian(&command[9], performance.size(), 2);
        return sendScsi(descriptor, command, Direction::out, performance, 10000);
    }

    int readCdText(int descriptor, std::vector<std::uint8_t>& packs) override
    {
        // READ TOC/PMA/ATIP, format 5: first the header for the length, then all.
        std::array<std::uint8_t, 10> command{0x43, 0x00, 0x05};
        std::array<std::byte, 4> header{};
        putBigEndian(&command[7], header.size(), 2);
        if (const int error = sendScsi(descriptor, command, Direction::in, header, 10000); error != 0) return error;
        // The length field does not count its own two bytes. Four packs of 18 bytes are reported
        // as 74 (72 plus two more header bytes), so `length` is 76 and 72 bytes remain once the
        // header is taken off.
        const std::size_t length = (static_cast<std::size_t>(header[0]) << 8 | static_cast<std::size_t>(header[1])) + 2;
        if (length <= header.size()) return EIO; // no packs
        std::vector<std::byte> all(length);
        // Same command again; only the allocation length changes, from the header's 4 bytes to the
        // whole answer.
        putBigEndian(&command[7], length, 2);
        if (const int error = sendScsi(descriptor, command, Direction::in, all, 10000); error != 0) return error;
        // `packs` is replaced only now, after both reads succeeded, and receives the data without
        // the 4 header bytes.
        packs.resize(length - header.size());
        std::transform(all.begin() + header.size(), all.end(), packs.begin(),
                       [](std::byte b) { return static_cast<std::uint8_t>(b); });
        return 0;
    }

    int catalogue(int descriptor, std::string& number) override
    {
        cdrom_mcn mcn{};
        if (::ioctl(descriptor, CDROM_GET_MCN, &mcn) < 0) return errno;
        const auto* digits = reinterpret_cast<const char*>(mcn.medium_catalog_number);
        // The length is bounded by the field, so digits that fill it without a terminating zero
        // are not read past its end.
        number.assign(digits, strnlen(digits, sizeof mcn.medium_catalog_number));
        // Drives answer a disc without one with nothing or with zeros.
        if (number.find_first_not_of('0') == std::string::npos) number.clear();
        return 0;
    }

    std::unique_ptr<CdromWatch> watch(const std::string& path, std::function<void(CdromEvent)> onEvent) override
    {
        return watchThroughUdev(path, std::move(onEvent));
    }
};

} // namespace

std::string cdromErrorText(int error)
{
    std::string text = std::generic_category().message(error);
    // Lowered so that the text can follow other words in a line, as in "no medium found". The cast
    // matters because tolower() is undefined for negative char values.
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

CdromSystem& linuxCdromSystem()
{
    // Built on the first call, which C++ makes safe between threads, and kept until the program
    // exits.
    static LinuxCdromSystem system;
    return system;
}

} // namespace spindl
