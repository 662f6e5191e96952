#pragma once

#include "device/ReplyBuffer.h"
#include "platform/MciService.h"

#include <cstdint>
#include <string>

namespace spindl {

// Sends command texts to the CD device in one of two call forms. The result
// code is handed back; whether a failure is reported is the caller's choice.
class DeviceChannel {
public:
    explicit DeviceChannel(MciService& mci) : mci_(mci) {}

    // Reply wanted: the reply is written into `reply` (1024 characters).
    std::uint32_t send(const std::string& command, ReplyBuffer& reply)
    {
        return mci_.mciSendString(command.c_str(), reply.data(), ReplyBuffer::size, 0);
    }

    // No reply wanted: reply length 0, nothing is written.
    std::uint32_t send(const std::string& command) { return mci_.mciSendString(command.c_str(), nullptr, 0, 0); }

private:
    MciService& mci_;
};

} // namespace spindl
