#include "bindings/headless/RecordingMci.h"

#include <algorithm>

namespace spindl {

std::uint32_t RecordingMci::mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                          std::uint16_t callback)
{
    Call call;
    if (command) call.command = command;
    call.replyWanted = reply != nullptr && replyLength > 0;
    call.result = inner_.mciSendString(command, reply, replyLength, callback);
    if (call.replyWanted) {
        // The reply ends at its NUL, or at the end of the area if a service
        // forgot the NUL; nothing past the area is read.
        const char* end = std::find(reply, reply + replyLength, '\0');
        call.reply.assign(reply, static_cast<std::size_t>(end - reply));
    }
    if (keepCalls_) calls_.push_back(call);
    // A copy, so that an observer may clear the log.
    if (onCall) onCall(call);
    return call.result;
}

std::vector<std::string> RecordingMci::commands() const
{
    std::vector<std::string> texts;
    texts.reserve(calls_.size());
    for (const auto& call : calls_) texts.push_back(call.command);
    return texts;
}

} // namespace spindl
