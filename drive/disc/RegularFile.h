#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include <unistd.h>

namespace spindl {

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Hands the descriptor over: the caller closes it now.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// Opens `path` for reading, once and without blocking (O_NONBLOCK, so that
// neither the open nor a read waits on a FIFO or a device that may never
// answer; O_CLOEXEC), and keeps it only when fstat on that descriptor says
// it is a regular file. Everything read from the file afterwards goes
// through the descriptor: nothing opens the path again, so a file swapped
// under the player after this call changes nothing. Sets `size` to the
// file's length in bytes. On failure an invalid descriptor, and `why` says
// in a few words what the path is instead ("it is a FIFO, not a regular
// file") or the system's reason ("No such file or directory").
Descriptor openRegularFile(const std::string& path, std::int64_t& size, std::string& why);

// Reads into `out` from `offset` on; returns how many bytes came before the
// file ended or a read failed.
std::size_t readAt(int fd, std::int64_t offset, std::span<std::byte> out);

} // namespace spindl
