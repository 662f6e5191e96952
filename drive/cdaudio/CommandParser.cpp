#include "drive/cdaudio/CommandParser.h"

#include "drive/AsciiText.h"
#include "platform/MciErrors.h"

#include <algorithm>

namespace spindl::cdaudio {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// How far an item's keywords got against the words at one place.
struct Attempt {
    // ranOut and argumentMissing both mean that the text ended while the item still fitted;
    // matchItems treats them alike.
    enum { mismatch, ranOut, argumentMissing, complete } outcome = mismatch;
    std::size_t keywordsMatched = 0;
    std::string_view argument;
    // Words has no default constructor, so an empty text is spelled out.
    Words after{{}}; // the words after the item, when complete
};

// Takes words by value, so the caller's place stays put however far this gets. Against "length
// track", the text "length" gives ranOut with one keyword matched, while "length 5" is a mismatch.
Attempt attempt(const Item& item, Words words)
{
    Attempt result;
    for (const auto keyword : item.keywords()) {
        const auto word = words.next();
        if (word.empty()) {
            result.outcome = Attempt::ranOut;
            return result;
        }
        if (!sameWord(word, keyword)) return result;
        ++result.keywordsMatched;
    }
    if (item.arg != ArgKind::none) {
        // Whatever word comes next is taken unread: "from to" gives from the argument "to", which
        // fails later as a bad integer.
        result.argument = words.next();
        if (result.argument.empty()) {
            result.outcome = Attempt::argumentMissing;
            return result;
        }
    }
    result.outcome = Attempt::complete;
    result.after = words;
    return result;
}

// One field: digits, maybe after a minus sign.
std::uint32_t readField(std::string_view text, int maxDigits, long& out)
{
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), ascii::isDigit)) return mci_error::badInteger;
    if (negative || text.size() > static_cast<std::size_t>(maxDigits)) return mci_error::outOfRange;
    long value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    out = value;
    return 0;
}

} // namespace

// Returns an empty view only at the end of the text, so callers can use empty() as the end mark,
// and further calls keep returning it.
std::string_view Words::next()
{
    std::size_t i = 0;
    while (i < rest_.size() && isBlank(rest_[i])) ++i;
    const std::size_t start = i;
    while (i < rest_.size() && !isBlank(rest_[i])) ++i;
    const auto word = rest_.substr(start, i - start);
    rest_.remove_prefix(i);
    return word;
}

bool Words::done() const
{
    return std::all_of(rest_.begin(), rest_.end(), isBlank);
}

bool sameWord(std::string_view a, std::string_view b)
{
    return ascii::sameLetters(a, b);
}

MatchResult matchItems(Words words, std::span<const Item> items, Takes takes)
{
    MatchResult result;
    while (!words.done()) {
        if (takes == Takes::nothing || (takes == Takes::exactlyOne && result.count > 0) || result.count == maxItems) {
            result.error = mci_error::extraCharacters;
            return result;
        }
        const Item* best = nullptr;
        Attempt bestAttempt;
        std::size_t longestIncomplete = 0;
        // Most items differ in their first keyword: read the word once.
        Words probe = words;
        const auto first = probe.next();
        for (const Item& item : items) {
            if (!sameWord(first, item.words[0])) continue;
            Attempt a = attempt(item, words);
            if (a.outcome == Attempt::complete) {
                if (!best || a.keywordsMatched > bestAttempt.keywordsMatched) {
                    best = &item;
                    bestAttempt = a;
                }
            } else if (a.outcome != Attempt::mismatch) {
                longestIncomplete = std::max(longestIncomplete, a.keywordsMatched);
            }
        }
        // "length track" lacking its number is a missing parameter, not a
        // complete "length" followed by a stray word.
        if (longestIncomplete > (best ? bestAttempt.keywordsMatched : 0)) {
            result.error = mci_error::missingParameter;
            return result;
        }
        if (!best) {
            result.error = mci_error::unrecognizedKeyword;
            return result;
        }
        const auto taken = result.matched();
        if (std::any_of(taken.begin(), taken.end(), [&](const Matched& m) { return m.item->what == best->what; })) {
            result.error = mci_error::extraCharacters;
            return result;
        }
        result.items[result.count++] = Matched{best, bestAttempt.argument};
        words = bestAttempt.after;
    }
    if (takes == Takes::exactlyOne && result.count == 0) result.error = mci_error::missingParameter;
    return result;
}

// A range error is held back until every field has been read, so a malformed field wins over it:
// with three digits allowed, "1000:x" is a bad integer and "1000:1" is out of range.
std::uint32_t readPosition(std::string_view text, int maxFields, int maxDigits, PositionText& out)
{
    PositionText read;
    // Keeps the index below inside read.field whatever limit the caller passes.
    maxFields = std::min(maxFields, static_cast<int>(read.field.size()));
    std::uint32_t firstRangeError = 0;
    std::size_t start = 0;
    while (true) {
        const auto colon = text.find(':', start);
        const auto field = text.substr(start, colon == std::string_view::npos ? text.npos : colon - start);
        // Tested before the field is read, so with three fields allowed "1:2:3:4" fails at the 4
        // although it is a good number.
        if (read.count == maxFields) return mci_error::badInteger;
        long value = 0;
        const auto error = readField(field, maxDigits, value);
        if (error == mci_error::badInteger) return error;
        if (error != 0 && firstRangeError == 0) firstRangeError = error;
        read.field[static_cast<std::size_t>(read.count++)] = value;
        if (colon == std::string_view::npos) break;
        // After a trailing colon this equals the text's size, where substr still gives an empty
        // field, and the next turn returns badInteger.
        start = colon + 1;
    }
    if (firstRangeError != 0) return firstRangeError;
    out = read;
    return 0;
}

std::uint32_t readNumber(std::string_view text, int maxDigits, long& out)
{
    long value = 0;
    const auto error = readField(text, maxDigits, value);
    if (error == 0) out = value;
    return error;
}

} // namespace spindl::cdaudio
