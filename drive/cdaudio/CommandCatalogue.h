/*
 * Holds the constant tables that steer command handling. The device looks a verb up in verbs,
 * hands its items and takes to matchItems, and raises its needs by those of the items matched.
 * Action and What then select the case in the device's switches, so a new entry here needs a case
 * there as well.
 */
#pragma once

// Every cdaudio command the device takes: each verb with the items it takes,
// what the command needs from the drive, and whether the device must be open.

#include "drive/cdaudio/CommandParser.h"

#include <span>
#include <string_view>

namespace spindl::cdaudio {

// Selects the case in CdAudioDevice::run. Verbs are found by name, so the order here has no
// meaning.
enum class Action { open, close, set, status, seek, play, stop, pause, resume };

// needs is a floor that an item can raise but not lower. That is why status starts at nothing:
// "mode" has to answer even while the door moves.
struct Verb {
    std::string_view name;
    Action action;
    std::span<const Item> items;
    Takes takes;
    Needs needs;
    bool needsOpenDevice;
};

// clang-format off
inline constexpr Item statusItems[] = {
    {"mode",             ArgKind::none,  What::mode,           Needs::nothing},
    {"media present",    ArgKind::none,  What::mediaPresent,   Needs::ready},
    {"ready",            ArgKind::none,  What::ready,          Needs::ready},
    {"time format",      ArgKind::none,  What::timeFormat,     Needs::ready},
    {"number of tracks", ArgKind::none,  What::numberOfTracks, Needs::media},
    {"current track",    ArgKind::none,  What::currentTrack,   Needs::media},
    {"position",         ArgKind::none,  What::position,       Needs::media},
    {"position track",   ArgKind::track, What::positionTrack,  Needs::media},
    {"length",           ArgKind::none,  What::length,         Needs::media},
    {"length track",     ArgKind::track, What::lengthTrack,    Needs::media},
};
// Two spellings of milliseconds share one What, so the device sees no difference. Four keywords
// are the limit, as Item drops the rest. A bare "time format" matches two keywords of these
// entries and then runs out, which gives missingParameter.
inline constexpr Item setItems[] = {
    {"time format tmsf",         ArgKind::none, What::formatTmsf,         Needs::ready},
    {"time format msf",          ArgKind::none, What::formatMsf,          Needs::ready},
    {"time format milliseconds", ArgKind::none, What::formatMilliseconds, Needs::ready},
    {"time format ms",           ArgKind::none, What::formatMilliseconds, Needs::ready},
    {"door open",                ArgKind::none, What::doorOpen,           Needs::ready},
    {"door closed",              ArgKind::none, What::doorClosed,         Needs::ready},
    {"audio all on",             ArgKind::none, What::audioAllOn,         Needs::ready},
    {"audio all off",            ArgKind::none, What::audioAllOff,        Needs::ready},
    {"audio left on",            ArgKind::none, What::audioLeftOn,        Needs::ready},
    {"audio left off",           ArgKind::none, What::audioLeftOff,       Needs::ready},
    {"audio right on",           ArgKind::none, What::audioRightOn,       Needs::ready},
    {"audio right off",          ArgKind::none, What::audioRightOff,      Needs::ready},
};
// "to end" also fits the plain "to" with "end" as its argument, but two matched keywords beat one.
// "to 5" fails the first two entries at their second keyword and leaves the plain "to".
inline constexpr Item seekItems[] = {
    {"to start", ArgKind::none,     What::toStart,    Needs::media},
    {"to end",   ArgKind::none,     What::toEnd,      Needs::media},
    {"to",       ArgKind::position, What::toPosition, Needs::media},
};
// Either may be left out and they may come in either order, but neither may come twice.
inline constexpr Item playItems[] = {
    {"from", ArgKind::position, What::from, Needs::media},
    {"to",   ArgKind::position, What::to,   Needs::media},
};

// Verbs with no items refuse any further word. Open is the one verb that works without an open
// device, and close fails while the tray is settling.
inline constexpr Verb verbs[] = {
    {"open",   Action::open,   {},          Takes::nothing,    Needs::nothing, false},
    {"close",  Action::close,  {},          Takes::nothing,    Needs::ready,   true},
    {"set",    Action::set,    setItems,    Takes::exactlyOne, Needs::ready,   true},
    {"status", Action::status, statusItems, Takes::exactlyOne, Needs::nothing, true},
    {"seek",   Action::seek,   seekItems,   Takes::exactlyOne, Needs::media,   true},
    {"play",   Action::play,   playItems,   Takes::anyOnce,    Needs::media,   true},
    {"stop",   Action::stop,   {},          Takes::nothing,    Needs::media,   true},
    {"pause",  Action::pause,  {},          Takes::nothing,    Needs::media,   true},
    {"resume", Action::resume, {},          Takes::nothing,    Needs::media,   true},
};
// clang-format on

inline constexpr std::string_view deviceName = "cdaudio";

// Play is the one verb that takes several items. If its table outgrew maxItems, matchItems would
// refuse a full command as extraCharacters; another anyOnce verb needs the same check.
static_assert(std::size(playItems) <= maxItems, "a command holds at most maxItems items");

} // namespace spindl::cdaudio
