#pragma once

#include <cstdint>

namespace spindl {

// The media control interface's string command call: the only way to a CD
// drive. Implementations: the virtual drive, the recording wrapper and the
// scripted fake.
class MciService {
public:
    virtual ~MciService() = default;

    // Carries out `command`, a NUL-terminated text such as "status cdaudio mode";
    // reads nothing past its NUL.
    // Reply: when `reply` is not null and `replyLength` > 0, writes a
    // NUL-terminated reply at the start of `reply` and never more than
    // `replyLength` characters, the NUL included. A failed call writes an empty
    // reply. With `replyLength` 0 nothing is written.
    // `callback` is a window handle for notification; always 0 here.
    // Returns 0 on success, a nonzero error code when the command cannot be
    // carried out. Returns once the device has taken the command: a play goes
    // on by itself afterwards.
    virtual std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                        std::uint16_t callback) = 0;
};

} // namespace spindl
