#pragma once

// The syntax of cdaudio commands: blank-separated words, the items a verb
// takes (keywords, maybe followed by one argument) and the numbers and
// positions written in arguments. Nothing here allocates: a command is read
// in place. Range checks against a disc belong to the front end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace spindl::cdaudio {

// The blank-separated (space, tab) words of a text, one at a time. A copy
// keeps its place, so a match can be tried and abandoned.
class Words {
public:
    explicit Words(std::string_view text) : rest_(text) {}

    // The next word; an empty view when none is left.
    std::string_view next();
    // True when no word is left.
    bool done() const;

private:
    std::string_view rest_;
};

// ASCII case-insensitive equality, as MCI compares keywords.
bool sameWord(std::string_view a, std::string_view b);

// What a command needs from the drive before it can be carried out.
enum class Needs {
    nothing, // answers in any state (status mode)
    ready,   // not while the door moves
    media,   // a disc in the closed drive
};

enum class ArgKind { none, position, track };

// Everything a verb can take, across all verbs.
enum class What {
    // status
    mode,
    mediaPresent,
    ready,
    timeFormat,
    numberOfTracks,
    currentTrack,
    position,
    positionTrack,
    length,
    lengthTrack,
    // set
    formatTmsf,
    formatMsf,
    formatMilliseconds,
    doorOpen,
    doorClosed,
    audioAllOn,
    audioAllOff,
    audioLeftOn,
    audioLeftOff,
    audioRightOn,
    audioRightOff,
    // seek
    toStart,
    toEnd,
    toPosition,
    // play
    from,
    to,
};

// One thing a verb takes: one to four keywords, maybe followed by one argument.
struct Item {
    // `keywords` blank-separated, for example "number of tracks".
    constexpr Item(std::string_view keywords, ArgKind arg, What what, Needs needs) : arg(arg), what(what), needs(needs)
    {
        while (!keywords.empty() && count < words.size()) {
            const auto blank = keywords.find(' ');
            words[count++] = keywords.substr(0, blank);
            keywords = blank == keywords.npos ? std::string_view() : keywords.substr(blank + 1);
        }
    }

    std::array<std::string_view, 4> words{};
    std::size_t count = 0;
    ArgKind arg;
    What what;
    Needs needs;

    std::span<const std::string_view> keywords() const { return std::span(words).first(count); }
};

// How many items a verb takes.
enum class Takes {
    nothing,    // "stop cdaudio"
    exactlyOne, // "status cdaudio <item>"
    anyOnce,    // "play cdaudio [from <pos>] [to <pos>]"
};

struct Matched {
    const Item* item = nullptr;
    std::string_view argument; // empty unless item->arg != ArgKind::none
};

// At most this many items in one command: a verb that takes any of its items
// once has no more than this many (the catalogue checks).
inline constexpr std::size_t maxItems = 4;

struct MatchResult {
    std::uint32_t error = 0;
    std::array<Matched, maxItems> items{};
    std::size_t count = 0;

    std::span<const Matched> matched() const { return std::span(items).first(count); }
};

// Matches `words` (what follows the device name) against `items`. The longest
// complete keyword match wins. Errors: a word that starts no item
// (unrecognizedKeyword), words or an argument that run out
// (missingParameter), more than the verb takes (extraCharacters).
MatchResult matchItems(Words words, std::span<const Item> items, Takes takes);

// A position as written: up to four colon-separated fields.
struct PositionText {
    int count = 0;
    std::array<long, 4> field{};
};

// Reads `text` as 1 to `maxFields` colon-separated decimal fields of at most
// `maxDigits` digits each. Returns 0, badInteger (not a number, empty field,
// too many fields) or outOfRange (negative or too many digits).
std::uint32_t readPosition(std::string_view text, int maxFields, int maxDigits, PositionText& out);

// A single decimal number of at most `maxDigits` digits, with the same errors.
std::uint32_t readNumber(std::string_view text, int maxDigits, long& out);

} // namespace spindl::cdaudio
