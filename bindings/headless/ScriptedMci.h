#pragma once

#include "platform/Clock.h"
#include "platform/MciService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spindl {

// A fake that answers by rules and passes every other call on to another
// service (normally the virtual drive). It serves the cases a real drive
// seldom produces: failures, "seeking", odd replies.
class ScriptedMci final : public MciService {
public:
    // The failure code of a scripted failure.
    static constexpr std::uint32_t scriptedFailure = 277;

    // Answers by rule cost no time.
    explicit ScriptedMci(MciService& inner) : inner_(inner) {}
    // Every answer by rule costs `latency` on `clock`, as a call that the
    // drive answers does, so a loop polling a scripted reply moves time on.
    ScriptedMci(MciService& inner, Clock& clock, Milliseconds latency)
        : inner_(inner),
          clock_(&clock),
          latency_(latency)
    {
    }

    // The next `count` commands that start with `prefix` fail with an empty
    // reply and are not passed on; all of them when `count` is empty.
    void fail(std::string prefix, std::optional<int> count = std::nullopt);
    // The next `count` commands equal to `command` succeed with `reply` and
    // are not passed on; all of them when `count` is empty. A later rule for
    // the same command replaces this one.
    void reply(std::string command, std::string reply, std::optional<int> count = std::nullopt);

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override;
    // Zero while a rule answers or fails "status cdaudio mode" (nobody can
    // tell how long a script keeps it so); else the inner service's.
    Milliseconds modeSteadyFor() override;
    HandChanges handChanges() override { return inner_.handChanges(); }

private:
    struct FailRule {
        std::string prefix;
        std::optional<int> remaining;
    };
    struct ReplyRule {
        std::string command;
        std::string reply;
        std::optional<int> remaining;
    };

    std::vector<FailRule>::iterator failRuleFor(std::string_view command);
    std::vector<ReplyRule>::iterator replyRuleFor(std::string_view command);
    // The answer by rule: `result`, after the latency has passed.
    std::uint32_t answered(std::uint32_t result);

    MciService& inner_;
    Clock* clock_ = nullptr;
    Milliseconds latency_{0};
    std::vector<FailRule> failRules_;
    std::vector<ReplyRule> replyRules_;
};

} // namespace spindl
