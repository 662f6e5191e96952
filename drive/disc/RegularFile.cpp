/*
 * Opens a path and keeps the descriptor only for a regular file, then reads from it by offset. The
 * file type is judged on the open descriptor, and a refusal returns an empty Descriptor while the
 * local one closes itself.
 */
#include "drive/disc/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spindl {

namespace {

// Why `info` is not a regular file, in a few words.
std::string kindOf(const struct stat& info)
{
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    return "not a regular file";
}

} // namespace

Descriptor openRegularFile(const std::string& path, std::int64_t& size, std::string& why)
{
    // O_NOCTTY keeps a terminal named by mistake from becoming the process's controlling terminal.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (!file.valid()) {
        // A socket cannot be opened at all; say what it is rather than ENXIO.
        if (errno == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            why = "it is a socket, not a regular file";
        } else {
            why = std::strerror(errno);
        }
        return {};
    }
    if (::fstat(file.get(), &info) != 0) {
        why = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        why = "it is " + kindOf(info) + ", not a regular file";
        return {};
    }
    size = info.st_size;
    return file;
}

// pread leaves the descriptor's file position alone. Short reads are continued: with 100 bytes
// wanted and 60 received, the next call asks for 40 at offset + 60.
std::size_t readAt(int fd, std::int64_t offset, std::span<std::byte> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        // An interrupted read is retried; end of file and other errors both end the loop, so the
        // count cannot tell them apart.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace spindl
