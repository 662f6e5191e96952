/*
 * Splits a command's text into words, matches those words against a table of items, and reads
 * numeric arguments. matchItems walks the words from left to right, asks attempt() how far each
 * item fits at the current place, and takes the longest complete fit. The words from splitWords
 * are views into the caller's text, so that text must outlive them. Errors come back as mci_error
 * codes with 0 for success, and no state is kept between calls.
 */
#include "platform/virtual_drive/CommandParser.h"

#include "platform/virtual_drive/VirtualDrive.h"

#include <algorithm>

namespace spindl::drive {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// How far an item's keywords got against the words at one place.
struct Attempt {
    // With ranOut the words ended inside the keywords; with argumentMissing they ended just before
    // the argument. matchItems treats both as a possible missing parameter.
    enum { mismatch, ranOut, argumentMissing, complete } outcome = mismatch;
    std::size_t wordsMatched = 0; // keywords that matched
    std::size_t wordsTaken = 0;   // keywords plus the argument, when complete
};

Attempt attempt(const Item& item, std::span<const std::string_view> words)
{
    Attempt result;
    for (const auto keyword : splitWords(item.keywords)) {
        if (result.wordsMatched == words.size()) {
            result.outcome = Attempt::ranOut;
            return result;
        }
        // The outcome is still mismatch here, though wordsMatched may already be above 0, so a
        // caller must look at the outcome first.
        if (!sameWord(words[result.wordsMatched], keyword)) return result;
        ++result.wordsMatched;
    }
    result.wordsTaken = result.wordsMatched;
    if (item.arg != ArgKind::none) {
        if (result.wordsTaken == words.size()) {
            result.outcome = Attempt::argumentMissing;
            return result;
        }
        // Any word passes as the argument here; whether it is a number is checked later by
        // readPosition or readNumber.
        ++result.wordsTaken;
    }
    result.outcome = Attempt::complete;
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
    // Form is checked before range: "-x", "-" and an empty field are bad integers, while "-5" is a
    // well-formed number out of range.
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) return mci_error::badInteger;
    // The limit counts characters, leading zeros included, so "0005" is too long for three digits.
    // It also bounds the sum built below.
    if (negative || text.size() > static_cast<std::size_t>(maxDigits)) return mci_error::outOfRange;
    long value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    out = value;
    return 0;
}

} // namespace

std::vector<std::string_view> splitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

bool sameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

MatchResult matchItems(std::span<const std::string_view> words, std::span<const Item> items, Takes takes)
{
    MatchResult result;
    std::size_t at = 0;
    while (at < words.size()) {
        // Tested before any matching, so a surplus word gives this error whether or not it is a
        // known keyword.
        if (takes == Takes::nothing || (takes == Takes::exactlyOne && !result.items.empty())) {
            result.error = mci_error::extraCharacters;
            return result;
        }
        const auto rest = words.subspan(at);
        const Item* best = nullptr;
        Attempt bestAttempt;
        std::size_t longestIncomplete = 0;
        for (const Item& item : items) {
            const Attempt a = attempt(item, rest);
            if (a.outcome == Attempt::complete) {
                // More matched keywords win: for "to start", the item "to" also completes with
                // "start" as its argument, but matches one keyword against two. On a tie the
                // earlier item stays.
                if (!best || a.wordsMatched > bestAttempt.wordsMatched) {
                    best = &item;
                    bestAttempt = a;
                }
            } else if (a.outcome != Attempt::mismatch) {
                longestIncomplete = std::max(longestIncomplete, a.wordsMatched);
            }
        }
        // "length track" lacking its number is a missing parameter, not a
        // complete "length" followed by a stray word.
        if (longestIncomplete > (best ? bestAttempt.wordsMatched : 0)) {
            result.error = mci_error::missingParameter;
            return result;
        }
        if (!best) {
            result.error = mci_error::unrecognizedKeyword;
            return result;
        }
        // Compares what the items mean, not their table entries, so two spellings of one meaning
        // would also count as a repeat.
        const bool repeated = std::any_of(result.items.begin(), result.items.end(),
                                          [&](const Matched& m) { return m.item->what == best->what; });
        if (repeated) {
            result.error = mci_error::extraCharacters;
            return result;
        }
        Matched matched{best, {}};
        // The argument is the last word taken: for "from 5" wordsTaken is 2, so it is rest[1].
        if (best->arg != ArgKind::none) matched.argument = rest[bestAttempt.wordsTaken - 1];
        result.items.push_back(matched);
        at += bestAttempt.wordsTaken;
    }
    if (takes == Takes::exactlyOne && result.items.empty()) result.error = mci_error::missingParameter;
    return result;
}

// Reads up to maxFields numbers parted by colons; `out` is written only on success.
std::uint32_t readPosition(std::string_view text, int maxFields, int maxDigits, PositionText& out)
{
    PositionText read;
    // Keeps the index used for storing below within the field array.
    maxFields = std::min(maxFields, static_cast<int>(read.field.size()));
    std::uint32_t firstRangeError = 0;
    std::size_t start = 0;
    while (true) {
        const auto colon = text.find(':', start);
        const auto field = text.substr(start, colon == std::string_view::npos ? text.npos : colon - start);
        // One field too many is a bad integer, as is the empty field after a trailing colon, such
        // as "1:".
        if (read.count == maxFields) return mci_error::badInteger;
        long value = 0;
        const auto error = readField(field, maxDigits, value);
        if (error == mci_error::badInteger) return error;
        // A range error is only remembered, because a malformed later field outranks it: "1:-2:x"
        // gives badInteger, "1:-2:3" gives outOfRange.
        if (error != 0 && firstRangeError == 0) firstRangeError = error;
        read.field[static_cast<std::size_t>(read.count++)] = value;
        if (colon == std::string_view::npos) break;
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

} // namespace spindl::drive
