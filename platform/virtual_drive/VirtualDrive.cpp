/*
 * Simulates a CD drive that answers MCI command strings, working out all movement from clock
 * readings instead of running anything in the background. mciSendString settles the stored state
 * to the present, lets run() parse the command and call a handler on a copy, and stores that copy
 * only on success. Positions are absolute frames; during a play they are derived from the starting
 * frame and the time since. The query methods at the end read the same state without changing it.
 */
#include "platform/virtual_drive/VirtualDrive.h"

#include "platform/virtual_drive/CommandParser.h"

#include <algorithm>
#include <optional>
#include <span>

namespace spindl {

using drive::ArgKind;
using drive::Item;
using drive::Needs;
using drive::PositionText;
using drive::Takes;
using drive::What;

namespace {

constexpr long long framesPerSecond = Disc::framesPerSecond;
// At 75 frames per second this is 4500.
constexpr long long framesPerMinute = 60 * framesPerSecond;
constexpr std::size_t maxTracks = 99;
constexpr std::string_view deviceName = "cdaudio";

enum class TimeFormat { tmsf, msf, milliseconds };
enum class Door { closed, opening, open, closing };
enum class Transport { stopped, playing, paused };

// A disc's table of contents in absolute frames.
struct Toc {
    // `start` and `length` run in parallel. The first start is 0 and each later one is the sum of
    // the lengths before it, so the starts strictly increase, as the binary search in trackAt
    // needs.
    std::vector<long long> start;
    std::vector<long long> length;
    long long total = 0;

    int tracks() const { return static_cast<int>(start.size()); }
    // The 0-based track that holds `frame`; the last track at the end of the disc.
    std::size_t trackAt(long long frame) const
    {
        // Finds the first track that starts after `frame`; the one before it holds the frame. With
        // starts 0, 300 and 500, frame 300 finds the 500 and gives index 1, while any frame from
        // 500 on gives index 2.
        const auto after = std::upper_bound(start.begin(), start.end(), frame);
        // Since the first track starts at 0, only a negative frame or an empty table gets here;
        // without the test the subtraction below would wrap.
        if (after == start.begin()) return 0;
        return static_cast<std::size_t>(after - start.begin() - 1);
    }
};

// A slot as the drive reads it: a disc without tracks reads as no disc, more
// than 99 tracks are cut to 99, and a track is at least one frame long.
std::optional<Toc> tocOf(const TraySlot& slot)
{
    if (!slot || slot->trackFrames.empty()) return std::nullopt;
    Toc toc;
    const std::size_t count = std::min(slot->trackFrames.size(), maxTracks);
    for (std::size_t i = 0; i < count; ++i) {
        // A zero or negative length becomes 1, so no two tracks share a start.
        const long long frames = std::max(1, slot->trackFrames[i]);
        toc.start.push_back(toc.total);
        toc.length.push_back(frames);
        toc.total += frames;
    }
    return toc;
}

// Everything a command can change. Copied for every command and kept only
// when the command succeeds, so a failed command changes nothing.
struct State {
    bool deviceOpen = false;
    TimeFormat format = TimeFormat::msf;
    Door door = Door::closed;
    // Has a meaning only while the door is opening or closing.
    Milliseconds doorSettlesAt{0};
    // Moves on when the door begins to close, so while the door is closing it already names the
    // new slot.
    std::size_t slot = 0;
    Transport transport = Transport::stopped;
    long long frame = 0;   // the position; while playing, the frame the play started from
    long long playEnd = 0; // end point while playing or paused
    // Belongs to `frame`: the two must be set together, since positionAt adds the time since this
    // moment to that frame.
    Milliseconds playStartedAt{0};
    bool left = true;
    bool right = true;
};

// A position or track argument as read, with the item it belongs to.
struct Argument {
    What what;
    PositionText value;
};

// Pads to at least two digits and never cuts: 7 gives "07", 123 gives "123".
std::string twoDigits(long long value)
{
    auto text = std::to_string(value);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

// At 75 frames per second, 4651 frames are one minute (4500), two seconds (150) and one frame:
// "01:02:01". Minutes are not carried into hours.
std::string minutesSecondsFrames(long long frames)
{
    return twoDigits(frames / framesPerMinute) + ":" + twoDigits(frames / framesPerSecond % 60) + ":" +
           twoDigits(frames % framesPerSecond);
}

// Rounded up, so that reading the number back gives the same frame.
std::string milliseconds(long long frames)
{
    // At 75 frames per second, frame 1 lies at 13.3 ms and gives 14, which resolve() turns back
    // into 14 * 75 / 1000 = 1. Rounded down to 13 it would read back as frame 0.
    return std::to_string((frames * 1000 + framesPerSecond - 1) / framesPerSecond);
}

// clang-format off
constexpr Item statusItems[] = {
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
// None of these needs a disc, so the door, the sound and the time format can be set with an empty
// slot or an open door.
constexpr Item setItems[] = {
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
// "to start" and "to end" also fit "to" with a word as its argument; matchItems prefers the longer
// keyword match, so the order of the rows does not matter.
constexpr Item seekItems[] = {
    {"to start", ArgKind::none,     What::toStart,    Needs::media},
    {"to end",   ArgKind::none,     What::toEnd,      Needs::media},
    {"to",       ArgKind::position, What::toPosition, Needs::media},
};
// Both are optional, may come in either order, and may each be given once.
constexpr Item playItems[] = {
    {"from", ArgKind::position, What::from, Needs::media},
    {"to",   ArgKind::position, What::to,   Needs::media},
};
// clang-format on

} // namespace

// Handlers are const members, so a command can change the drive only through the Call it is given;
// mciSendString then decides whether to keep the result.
struct VirtualDrive::Impl {
    // The working data of one command. `now` is read once, so every step of the command sees the
    // same moment.
    struct Call {
        State state; // the handler's changes are kept only when it succeeds
        Milliseconds now;
        std::vector<Argument> items;
        std::string reply;

        // Returns null when the command did not give that item, which is how play() tells a
        // default from an explicit end point.
        const Argument* find(What what) const
        {
            const auto it =
                std::find_if(items.begin(), items.end(), [&](const Argument& a) { return a.what == what; });
            return it == items.end() ? nullptr : &*it;
        }
    };

    using Handler = std::uint32_t (Impl::*)(Call&) const;

    // One verb of the command table.
    struct Verb {
        std::string_view name;
        Handler handler;
        std::span<const Item> items;
        Takes takes;
        // The least the verb needs; a matched item can raise it, as "status" with "position" does.
        Needs needs;
        bool needsOpenDevice;
    };
    static const Verb verbs[];

    Impl(Clock& c, std::vector<TraySlot> discs, Options o) : clock(c), options(o)
    {
        for (const auto& slot : discs) slots.push_back(tocOf(slot));
        // At least one slot must exist: disc() indexes the list and the door command takes a
        // remainder by its size.
        if (slots.empty()) slots.emplace_back();
    }

    Clock& clock;
    Options options;
    std::vector<std::optional<Toc>> slots;
    State state;

    // --- the drive's physics -------------------------------------------------

    const Toc* disc(const State& s) const
    {
        // A disc can be read only behind a closed door, so null means an open or moving door as
        // well as an empty slot. The pointer leads into `slots`, which is filled once in the
        // constructor.
        if (s.door != Door::closed) return nullptr;
        const auto& slot = slots[s.slot];
        return slot ? &*slot : nullptr;
    }

    static long long positionAt(const State& s, Milliseconds now)
    {
        // Unless a play is running, `frame` is itself the position.
        if (s.transport != Transport::playing) return s.frame;
        // A clock reading before the start counts as no time passed, so the position never falls
        // below the starting frame.
        const long long elapsed = std::max<long long>(0, (now - s.playStartedAt).count());
        const long long remaining = s.playEnd - s.frame;
        // Well past the end: no need to multiply (and nothing can overflow).
        if (elapsed / 1000 > remaining) return s.playEnd;
        // Multiplying before dividing keeps the fractions of a second: at 75 frames per second,
        // 500 ms give 37 frames, not 0.
        return std::min(s.playEnd, s.frame + elapsed * framesPerSecond / 1000);
    }

    // `s` as it stands at `now`: a play that reached its end point has
    // stopped there, a door that finished moving has settled.
    static State settled(State s, Milliseconds now)
    {
        // With a delay of zero the door still counts as moving for the rest of its own command and
        // settles at the next look.
        if ((s.door == Door::opening || s.door == Door::closing) && now >= s.doorSettlesAt) {
            s.door = s.door == Door::opening ? Door::open : Door::closed;
        }
        if (s.transport == Transport::playing) {
            const long long at = positionAt(s, now);
            // From here on the end point is an ordinary stopped position, so a later play without
            // "from" starts there.
            if (at >= s.playEnd) {
                s.frame = s.playEnd;
                s.transport = Transport::stopped;
            }
        }
        return s;
    }

    // The state as it stands now; `at` is the time it was read.
    State current(Milliseconds& at) const
    {
        // Callers pass this same reading to positionAt, so the settled state and the position
        // cannot come from two different moments.
        at = clock.now();
        return settled(state, at);
    }

    std::string modeText(const State& s) const
    {
        // A moving door hides everything else. After that, "open" covers both an open door and a
        // closed one on an empty slot.
        if (s.door == Door::opening || s.door == Door::closing) return "not ready";
        if (!disc(s)) return "open";
        switch (s.transport) {
        case Transport::playing: return "playing";
        case Transport::paused: return "paused";
        case Transport::stopped: break;
        }
        return "stopped";
    }

    // --- positions -----------------------------------------------------------

    // The absolute frame `p` names, or nothing when it lies outside the disc.
    // An end point may also name the end of the disc.
    static std::optional<long long> resolve(const PositionText& p, TimeFormat format, const Toc& toc,
                                            bool endPoint)
    {
        // Fields left out count as 0, so in tmsf "3" means the very start of track 3.
        auto field = [&](int i) { return i < p.count ? p.field[static_cast<std::size_t>(i)] : 0L; };
        long long frame = 0;
        switch (format) {
        case TimeFormat::tmsf: {
            const long track = field(0);
            // Minutes need no limit of their own, because the whole offset is held against the
            // track's length below.
            if (field(2) >= 60 || field(3) >= framesPerSecond) return std::nullopt;
            const long long offset = field(1) * framesPerMinute + field(2) * framesPerSecond + field(3);
            if (track >= 1 && track <= toc.tracks()) {
                const auto index = static_cast<std::size_t>(track - 1);
                if (offset > toc.length[index]) return std::nullopt;
                // A track's very end is the frame where the next one starts;
                // the last track's end is the disc's end.
                frame = toc.start[index] + offset;
                break;
            }
            // The start of the track after the last one is the end of the disc.
            if (endPoint && track == toc.tracks() + 1 && offset == 0) return toc.total;
            return std::nullopt;
        }
        case TimeFormat::msf:
            if (field(1) >= 60 || field(2) >= framesPerSecond) return std::nullopt;
            frame = field(0) * framesPerMinute + field(1) * framesPerSecond + field(2);
            break;
        case TimeFormat::milliseconds:
            // Rounds down, the counterpart of the rounding up in milliseconds().
            frame = field(0) * framesPerSecond / 1000;
            break;
        }
        // The frame at `total` lies just past the last one, so it can end a play but not start
        // one. Negative frames cannot occur, as readField refuses a minus sign.
        if (frame < toc.total || (endPoint && frame == toc.total)) return frame;
        return std::nullopt;
    }

    static std::string positionText(TimeFormat format, const Toc& toc, long long frame)
    {
        switch (format) {
        case TimeFormat::tmsf: {
            // At the end of the disc this is the last track, so the text shows that track with its
            // full length as the offset. At 75 frames per second, frame 451 in a second track
            // starting at 300 gives "02:00:02:01".
            const auto track = toc.trackAt(frame);
            const long long offset = frame - toc.start[track];
            return twoDigits(static_cast<long long>(track) + 1) + ":" + minutesSecondsFrames(offset);
        }
        case TimeFormat::msf: return minutesSecondsFrames(frame);
        case TimeFormat::milliseconds: break;
        }
        return milliseconds(frame);
    }

    // A length has no track number, so tmsf and msf share the same three fields.
    static std::string lengthText(TimeFormat format, long long frames)
    {
        return format == TimeFormat::milliseconds ? milliseconds(frames) : minutesSecondsFrames(frames);
    }

    // The 0-based index of a track argument, or nothing when it names no track.
    static std::optional<std::size_t> trackIndex(const Argument& a, const Toc& toc)
    {
        // readArgument always reads a track argument as one plain number into the first field,
        // whatever the time format.
        const long track = a.value.field[0];
        if (track < 1 || track > toc.tracks()) return std::nullopt;
        return static_cast<std::size_t>(track - 1);
    }

    // --- handlers ------------------------------------------------------------

    std::uint32_t open(Call& c) const
    {
        if (c.state.deviceOpen) return mci_error::deviceAlreadyOpen;
        c.state.deviceOpen = true;
        // The time format does not survive a close and reopen; the sound switches, the door and a
        // running play do.
        c.state.format = TimeFormat::msf;
        return 0;
    }

    // Changes nothing but the open flag, so a play goes on after the device is closed.
    std::uint32_t close(Call& c) const
    {
        c.state.deviceOpen = false;
        return 0;
    }

    std::uint32_t set(Call& c) const
    {
        State& s = c.state;
        // One item is certain to be there, since the verb table demands exactly one.
        switch (c.items.front().what) {
        case What::formatTmsf: s.format = TimeFormat::tmsf; break;
        case What::formatMsf: s.format = TimeFormat::msf; break;
        case What::formatMilliseconds: s.format = TimeFormat::milliseconds; break;
        case What::doorOpen:
            // run() refuses this command while the door moves, so the door is either open or
            // closed here, and opening an open one succeeds without effect.
            if (s.door == Door::open) break;
            s.transport = Transport::stopped;
            s.frame = 0;
            s.door = Door::opening;
            s.doorSettlesAt = c.now + options.openDelay;
            break;
        case What::doorClosed:
            if (s.door == Door::closed) break;
            // The next disc is taken up when the door starts to close, not when it settles. With
            // three slots, slot 2 is followed by 0; with a single slot the same disc comes back.
            s.slot = (s.slot + 1) % slots.size();
            s.transport = Transport::stopped;
            s.frame = 0;
            s.door = Door::closing;
            s.doorSettlesAt = c.now + options.closeDelay;
            break;
        case What::audioAllOn: s.left = s.right = true; break;
        case What::audioAllOff: s.left = s.right = false; break;
        case What::audioLeftOn: s.left = true; break;
        case What::audioLeftOff: s.left = false; break;
        case What::audioRightOn: s.right = true; break;
        case What::audioRightOff: s.right = false; break;
        default: return mci_error::unsupportedFunction;
        }
        return 0;
    }

    // The verb itself needs nothing, so "mode" can be asked while the door moves; the other items
    // raise the need through their table rows.
    std::uint32_t status(Call& c) const
    {
        const State& s = c.state;
        const Argument& item = c.items.front();
        const Toc* toc = disc(s);
        switch (item.what) {
        case What::mode: c.reply = modeText(s); return 0;
        case What::mediaPresent: c.reply = toc ? "true" : "false"; return 0;
        case What::ready: c.reply = toc ? "true" : "false"; return 0;
        case What::timeFormat: c.reply = formatName(s.format); return 0;
        default: break;
        }
        // The items below all read the table of contents, so none may get past here without one.
        if (!toc) return mci_error::noMedia;
        const long long at = positionAt(s, c.now);
        switch (item.what) {
        case What::numberOfTracks: c.reply = std::to_string(toc->tracks()); return 0;
        case What::currentTrack: c.reply = std::to_string(toc->trackAt(at) + 1); return 0;
        case What::position: c.reply = positionText(s.format, *toc, at); return 0;
        case What::length:
            if (s.format == TimeFormat::milliseconds) {
                c.reply = milliseconds(toc->total);
            } else {
                // The whole disc's length is given in full seconds with a fixed "00:" in front,
                // unlike a track's length, which ends in frames. At 75 frames per second, 4651
                // frames are 62 seconds: "00:01:02".
                const long long seconds = toc->total / framesPerSecond;
                c.reply = "00:" + twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
            }
            return 0;
        case What::positionTrack:
        case What::lengthTrack: {
            const auto track = trackIndex(item, *toc);
            if (!track) return mci_error::outOfRange;
            c.reply = item.what == What::lengthTrack ? lengthText(s.format, toc->length[*track])
                                                     : positionText(s.format, *toc, toc->start[*track]);
            return 0;
        }
        default: return mci_error::unsupportedFunction;
        }
    }

    std::uint32_t seek(Call& c) const
    {
        State& s = c.state;
        // run() has checked that a disc is present, so the pointer is not null; play() relies on
        // the same check.
        const Toc& toc = *disc(s);
        const Argument& item = c.items.front();
        // Stays 0 for "to start".
        long long target = 0;
        if (item.what == What::toEnd) {
            target = toc.total;
        } else if (item.what == What::toPosition) {
            // A position equal to the disc's end is refused here; only "to end" reaches it.
            const auto frame = resolve(item.value, s.format, toc, false);
            if (!frame) return mci_error::outOfRange;
            target = *frame;
        }
        // A seek leaves the drive stopped even when it was playing or paused.
        s.transport = Transport::stopped;
        s.frame = target;
        return 0;
    }

    std::uint32_t play(Call& c) const
    {
        State& s = c.state;
        const Toc& toc = *disc(s);
        // Without "from" the play goes on from the present position, and without "to" it runs to
        // the end of the disc, even if an earlier play had a nearer end point.
        std::optional<long long> from = positionAt(s, c.now);
        std::optional<long long> to = toc.total;
        if (const auto* a = c.find(What::from)) from = resolve(a->value, s.format, toc, false);
        if (const auto* a = c.find(What::to)) to = resolve(a->value, s.format, toc, true);
        // Equal points are refused too, so a bare "play" at the end of the disc gives outOfRange.
        // This also keeps playEnd above frame, which positionAt relies on.
        if (!from || !to || *to <= *from) return mci_error::outOfRange;
        s.transport = Transport::playing;
        s.frame = *from;
        s.playEnd = *to;
        s.playStartedAt = c.now;
        return 0;
    }

    std::uint32_t stop(Call& c) const
    {
        State& s = c.state;
        // Must come before the transport changes, because positionAt returns the old starting
        // frame once the state is no longer playing.
        s.frame = positionAt(s, c.now);
        s.transport = Transport::stopped;
        return 0;
    }

    std::uint32_t pause(Call& c) const
    {
        State& s = c.state;
        // Pausing a stopped or already paused drive succeeds and changes nothing.
        if (s.transport != Transport::playing) return 0;
        // Fixes the position while the drive still counts as playing; playEnd is left alone for
        // resume().
        s.frame = positionAt(s, c.now);
        s.transport = Transport::paused;
        return 0;
    }

    std::uint32_t resume(Call& c) const
    {
        State& s = c.state;
        if (s.transport != Transport::paused) return 0;
        s.transport = Transport::playing;
        // Only the start time is renewed: `frame` holds the point of the pause and playEnd the old
        // end point. Without this the time spent paused would count as played.
        s.playStartedAt = c.now;
        return 0;
    }

    static const char* formatName(TimeFormat format)
    {
        switch (format) {
        case TimeFormat::tmsf: return "tmsf";
        case TimeFormat::msf: return "msf";
        case TimeFormat::milliseconds: break;
        }
        return "milliseconds";
    }

    // --- one command ---------------------------------------------------------

    // Reads a position or track argument in the current time format.
    static std::uint32_t readArgument(const drive::Matched& m, TimeFormat format, Argument& out)
    {
        out.what = m.item->what;
        if (m.item->arg == ArgKind::track) {
            out.value.count = 1;
            // Nine digits fit in a long even where it has 32 bits.
            return drive::readNumber(m.argument, 9, out.value.field[0]);
        }
        switch (format) {
        // The limits are fields, then digits per field: four fields of three for tmsf, three of
        // three for msf, and below a single number of nine for milliseconds.
        case TimeFormat::tmsf: return drive::readPosition(m.argument, 4, 3, out.value);
        case TimeFormat::msf: return drive::readPosition(m.argument, 3, 3, out.value);
        case TimeFormat::milliseconds: break;
        }
        return drive::readPosition(m.argument, 1, 9, out.value);
    }

    // Carries out `command` on `c.state`.
    std::uint32_t run(const char* command, Call& c) const;
};

// clang-format off
const VirtualDrive::Impl::Verb VirtualDrive::Impl::verbs[] = {
    {"open",   &Impl::open,   {},          Takes::nothing,    Needs::nothing, false},
    {"close",  &Impl::close,  {},          Takes::nothing,    Needs::ready,   true},
    {"set",    &Impl::set,    setItems,    Takes::exactlyOne, Needs::ready,   true},
    {"status", &Impl::status, statusItems, Takes::exactlyOne, Needs::nothing, true},
    {"seek",   &Impl::seek,   seekItems,   Takes::exactlyOne, Needs::media,   true},
    {"play",   &Impl::play,   playItems,   Takes::anyOnce,    Needs::media,   true},
    {"stop",   &Impl::stop,   {},          Takes::nothing,    Needs::media,   true},
    {"pause",  &Impl::pause,  {},          Takes::nothing,    Needs::media,   true},
    {"resume", &Impl::resume, {},          Takes::nothing,    Needs::media,   true},
};
// clang-format on

// Carries out `command` on `c.state`, checking in the order an MCI device
// does: verb, device name, device opened, words, arguments, drive ready,
// disc present, then the command's own range checks.
std::uint32_t VirtualDrive::Impl::run(const char* command, Call& c) const
{
    // A null command gives the same error as an empty or blank one.
    if (!command) return mci_error::unrecognizedCommand;
    const auto words = drive::splitWords(command);
    if (words.empty()) return mci_error::unrecognizedCommand;
    const auto verb = std::find_if(std::begin(verbs), std::end(verbs),
                                   [&](const Verb& v) { return drive::sameWord(words[0], v.name); });
    if (verb == std::end(verbs)) return mci_error::unrecognizedCommand;
    if (words.size() < 2 || !drive::sameWord(words[1], deviceName)) return mci_error::invalidDeviceName;
    // A device that has not been opened gives the same error as a wrong name.
    if (verb->needsOpenDevice && !c.state.deviceOpen) return mci_error::invalidDeviceName;

    const auto matched = drive::matchItems(std::span(words).subspan(2), verb->items, verb->takes);
    if (matched.error != 0) return matched.error;
    // Starts from the verb's need and rises to the strictest among its items; std::max and the
    // comparisons below rely on Needs being ordered nothing, ready, media.
    Needs needs = verb->needs;
    for (const auto& m : matched.items) {
        Argument argument{m.item->what, {}};
        if (m.item->arg != ArgKind::none) {
            // Uses the time format in force before this command, and a bad argument is reported
            // ahead of a moving door or a missing disc.
            if (const auto error = readArgument(m, c.state.format, argument)) return error;
        }
        c.items.push_back(argument);
        needs = std::max(needs, m.item->needs);
    }

    const bool moving = c.state.door == Door::opening || c.state.door == Door::closing;
    if (needs >= Needs::ready && moving) return mci_error::deviceNotReady;
    // An open door also ends here, since disc() gives null for it.
    if (needs == Needs::media && !disc(c.state)) return mci_error::noMedia;
    return (this->*(verb->handler))(c);
}

VirtualDrive::VirtualDrive(Clock& clock, std::vector<TraySlot> discs, Options options)
    : impl_(std::make_unique<Impl>(clock, std::move(discs), options))
{
}

// Defined here because destroying the Impl needs its complete type.
VirtualDrive::~VirtualDrive() = default;

std::uint32_t VirtualDrive::mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                          std::uint16_t /*callback*/)
{
    Impl& d = *impl_;
    const Milliseconds now = d.clock.now();
    // Settled before the command runs, so even a failed command stores a door that has finished or
    // a play that has ended.
    const State before = Impl::settled(d.state, now);
    Impl::Call call{before, now, {}, {}};
    std::uint32_t result = d.run(command, call);

    const bool replyWanted = reply != nullptr && replyLength > 0;
    // The text needs room for its terminator: "true" fits in 5 bytes but not in 4. A reply that
    // does not fit fails the whole command and undoes its changes; with no buffer the text is
    // simply dropped.
    if (result == 0 && replyWanted && call.reply.size() >= replyLength) result = mci_error::paramOverflow;
    d.state = result == 0 ? call.state : before;
    if (replyWanted) {
        // A failed call leaves an empty reply ("" rather than a null view, which
        // std::copy would hand to memmove).
        const std::string_view text = result == 0 ? std::string_view(call.reply) : std::string_view("");
        std::copy(text.begin(), text.end(), reply);
        // In bounds, since the text is either empty or shorter than replyLength.
        reply[text.size()] = '\0';
    }
    // The wait comes after the new state is stored and applies to failed commands too; a play
    // therefore already runs during it.
    d.clock.sleepFor(d.options.latency);
    return result;
}

// Works on a settled copy, so asking shows a finished door or play without storing it.
std::string VirtualDrive::mode()
{
    Milliseconds at{};
    return impl_->modeText(impl_->current(at));
}

long VirtualDrive::positionFrames()
{
    Milliseconds at{};
    const State s = impl_->current(at);
    // Gives 0 without a readable disc, which looks the same as standing at the start of one.
    return impl_->disc(s) ? static_cast<long>(Impl::positionAt(s, at)) : 0;
}

// This and the five getters after it read the stored state unsettled: passing time alters only the
// door, the transport and the frame, none of which they report.
bool VirtualDrive::audioOn() const { return impl_->state.left && impl_->state.right; }
bool VirtualDrive::leftAudioOn() const { return impl_->state.left; }
bool VirtualDrive::rightAudioOn() const { return impl_->state.right; }
bool VirtualDrive::deviceOpen() const { return impl_->state.deviceOpen; }
std::string VirtualDrive::timeFormat() const { return Impl::formatName(impl_->state.format); }
std::size_t VirtualDrive::traySlot() const { return impl_->state.slot; }

int VirtualDrive::currentTrack()
{
    Milliseconds at{};
    const State s = impl_->current(at);
    const Toc* toc = impl_->disc(s);
    // Tracks count from 1, so 0 is free to mean no readable disc.
    if (!toc) return 0;
    return static_cast<int>(toc->trackAt(Impl::positionAt(s, at))) + 1;
}

} // namespace spindl
