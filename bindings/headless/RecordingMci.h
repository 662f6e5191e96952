#pragma once

#include "platform/MciService.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace spindl {

// Passes every call on to another service and logs it: the command text,
// whether a reply was wanted, the result and the reply text.
class RecordingMci final : public MciService {
public:
    struct Call {
        std::string command;
        bool replyWanted = false;
        std::uint32_t result = 0;
        std::string reply;
    };

    explicit RecordingMci(MciService& inner) : inner_(inner) {}

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override;
    // The inner service's; not logged.
    Milliseconds modeSteadyFor() override { return inner_.modeSteadyFor(); }
    HandChanges handChanges() override { return inner_.handChanges(); }

    // The calls logged so far, unless keeping them was turned off.
    const std::vector<Call>& calls() const { return calls_; }
    // The command texts alone, in order.
    std::vector<std::string> commands() const;
    void clear() { calls_.clear(); }
    // Whether calls are kept in the log (the default). A run that only
    // streams them to onCall turns it off and then keeps nothing.
    void keepCalls(bool keep) { keepCalls_ = keep; }

    // Called with every call as it is logged (transcripts use it).
    std::function<void(const Call&)> onCall;

private:
    MciService& inner_;
    std::vector<Call> calls_;
    bool keepCalls_ = true;
};

} // namespace spindl
