/*
 * Answers chosen commands from rules and passes the others to the inner service. Fail rules are
 * tried first and match by prefix; reply rules match the whole command. A rule with a count is
 * used up call by call and then erased, while one without a count stays. Scripted answers go
 * through answered, which lets the latency pass on the clock if there is one.
 */
#include "bindings/headless/ScriptedMci.h"

#include "platform/MciErrors.h"

#include <algorithm>
#include <string_view>

namespace spindl {

void ScriptedMci::fail(std::string prefix, std::optional<int> count)
{
    // A rule must start with at least 1, because it is erased when its count, lowered first,
    // reaches exactly 0.
    if (count && *count <= 0) return;
    failRules_.push_back({std::move(prefix), count});
}

void ScriptedMci::reply(std::string command, std::string reply, std::optional<int> count)
{
    if (count && *count <= 0) return;
    const auto same = std::find_if(replyRules_.begin(), replyRules_.end(),
                                   [&](const ReplyRule& rule) { return rule.command == command; });
    // One rule per command: a later reply replaces both the text and the remaining count.
    if (same != replyRules_.end()) {
        same->reply = std::move(reply);
        same->remaining = count;
    } else {
        replyRules_.push_back({std::move(command), std::move(reply), count});
    }
}

std::uint32_t ScriptedMci::answered(std::uint32_t result)
{
    if (clock_) clock_->sleepFor(latency_);
    return result;
}

std::vector<ScriptedMci::FailRule>::iterator ScriptedMci::failRuleFor(std::string_view command)
{
    // The first rule added wins, so an overlapping later one waits until it is used up.
    return std::find_if(failRules_.begin(), failRules_.end(),
                        [&](const FailRule& rule) { return command.substr(0, rule.prefix.size()) == rule.prefix; });
}

std::vector<ScriptedMci::ReplyRule>::iterator ScriptedMci::replyRuleFor(std::string_view command)
{
    return std::find_if(replyRules_.begin(), replyRules_.end(),
                        [&](const ReplyRule& rule) { return rule.command == command; });
}

std::uint32_t ScriptedMci::mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                         std::uint16_t callback)
{
    if (!command) return inner_.mciSendString(command, reply, replyLength, callback);
    const std::string_view text(command);
    const bool replyWanted = reply != nullptr && replyLength > 0;

    const auto failure = failRuleFor(text);
    if (failure != failRules_.end()) {
        if (failure->remaining && --*failure->remaining == 0) failRules_.erase(failure);
        if (replyWanted) reply[0] = '\0';
        return answered(scriptedFailure);
    }

    const auto rule = replyRuleFor(text);
    if (rule != replyRules_.end()) {
        // Copied because the erase below may destroy the rule that holds the text.
        const std::string answer = rule->reply;
        if (rule->remaining && --*rule->remaining == 0) replyRules_.erase(rule);
        if (!replyWanted) return answered(0);
        // The NUL needs a place too: an area of 8 takes 7 characters, and 8 give the overflow
        // error with an empty reply.
        if (answer.size() >= replyLength) {
            reply[0] = '\0';
            return answered(mci_error::paramOverflow);
        }
        std::copy(answer.begin(), answer.end(), reply);
        reply[answer.size()] = '\0';
        return answered(0);
    }
    return inner_.mciSendString(command, reply, replyLength, callback);
}

Milliseconds ScriptedMci::modeSteadyFor()
{
    constexpr std::string_view modeQuery = "status cdaudio mode";
    // Only looks the rules up, so no count is spent. While a rule covers the mode query, the inner
    // service's steadiness says nothing about the scripted answers.
    if (failRuleFor(modeQuery) != failRules_.end() || replyRuleFor(modeQuery) != replyRules_.end())
        return Milliseconds(0);
    return inner_.modeSteadyFor();
}

} // namespace spindl
