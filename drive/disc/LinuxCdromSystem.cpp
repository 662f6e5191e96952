#include "drive/disc/CdromSystem.h"

#include <linux/cdrom.h>
#include <scsi/sg.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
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
    return result < 0 ? errno : 0;
}

class LinuxCdromSystem final : public CdromSystem {
public:
    int open(const std::string& path, int& descriptor) override
    {
        int fd = -1;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return errno;
        descriptor = fd;
        return 0;
    }

    void close(int descriptor) override { ::close(descriptor); }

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
        const int bits = ::ioctl(descriptor, CDROM_GET_CAPABILITY, 0);
        if (bits < 0)
            return errno;
        out.openTray = (bits & CDC_OPEN_TRAY) != 0;
        out.closeTray = (bits & CDC_CLOSE_TRAY) != 0;
        out.mediaChanged = (bits & CDC_MEDIA_CHANGED) != 0;
        return 0;
    }

    int driveStatus(int descriptor, CdromDriveStatus& out) override
    {
        const int status = ::ioctl(descriptor, CDROM_DRIVE_STATUS, CDSL_CURRENT);
        if (status < 0)
            return errno;
        switch (status) {
        case CDS_NO_DISC: out = CdromDriveStatus::noDisc; break;
        case CDS_TRAY_OPEN: out = CdromDriveStatus::trayOpen; break;
        case CDS_DRIVE_NOT_READY: out = CdromDriveStatus::notReady; break;
        case CDS_DISC_OK: out = CdromDriveStatus::discOk; break;
        default: out = CdromDriveStatus::noInfo; break;
        }
        return 0;
    }

    int mediaChanged(int descriptor, bool& changed) override
    {
        const int result = ::ioctl(descriptor, CDROM_MEDIA_CHANGED, CDSL_CURRENT);
        if (result < 0)
            return errno;
        changed = result > 0;
        return 0;
    }

    int tocHeader(int descriptor, CdromTocHeader& out) override
    {
        cdrom_tochdr header{};
        if (::ioctl(descriptor, CDROMREADTOCHDR, &header) < 0)
            return errno;
        out.firstTrack = header.cdth_trk0;
        out.lastTrack = header.cdth_trk1;
        return 0;
    }

    int tocEntry(int descriptor, int track, CdromTocEntry& out) override
    {
        if (track < 1 || track > 0xFF)
            return EINVAL;
        cdrom_tocentry entry{};
        entry.cdte_track = static_cast<__u8>(track);
        entry.cdte_format = CDROM_LBA;
        if (::ioctl(descriptor, CDROMREADTOCENTRY, &entry) < 0)
            return errno;
        out.lba = entry.cdte_addr.lba;
        out.data = (entry.cdte_ctrl & CDROM_DATA_TRACK) != 0;
        out.preEmphasis = !out.data && (entry.cdte_ctrl & 0x01) != 0;
        return 0;
    }

    int lastSessionStart(int descriptor, std::int64_t& lba) override
    {
        cdrom_multisession session{};
        session.addr_format = CDROM_LBA;
        if (::ioctl(descriptor, CDROMMULTISESSION, &session) < 0)
            return errno;
        // The address means something only on a disc of more than one
        // session (or an XA disc), which the driver flags.
        lba = session.xa_flag != 0 ? session.addr.lba : 0;
        return 0;
    }

    int readAudio(int descriptor, std::int64_t lba, int frames, std::span<std::byte> out) override
    {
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
        std::array<unsigned char, 16> block{};
        if (command.size() < 6 || command.size() > block.size())
            return EINVAL;
        std::copy(command.begin(), command.end(), block.begin());
        std::array<unsigned char, 64> sense{};
        sg_io_hdr_t request{};
        request.interface_id = 'S';
        request.dxfer_direction = SG_DXFER_NONE;
        request.cmd_len = static_cast<unsigned char>(command.size());
        request.cmdp = block.data();
        request.mx_sb_len = sense.size();
        request.sbp = sense.data();
        request.timeout = 10000; // milliseconds; a tray moves in a few seconds at worst
        if (::ioctl(descriptor, SG_IO, &request) < 0)
            return errno;
        return (request.info & SG_INFO_OK_MASK) == SG_INFO_OK ? 0 : EIO;
    }
};

} // namespace

std::string cdromErrorText(int error)
{
    std::string text = std::generic_category().message(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

CdromSystem& linuxCdromSystem()
{
    static LinuxCdromSystem system;
    return system;
}

} // namespace spindl
