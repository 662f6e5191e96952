/*
 * Carries out MCI-style text commands on a CD drive. mciSendString hands the text to run, which
 * parses and checks it, takes one snapshot of the drive into a Command and passes that to set,
 * status, seek or play, or calls the mechanism directly. Answers gather in the Command's reply and
 * are copied to the caller's buffer at the end. Between commands the device keeps only whether it
 * is open, the time format and the channel switches; tray, transport and position come from the
 * mechanism.
 */
#include "drive/cdaudio/CdAudioDevice.h"

#include "drive/cdaudio/CommandCatalogue.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace spindl {

using namespace cdaudio;

namespace {

// An item of the command with its argument as read.
struct Argument {
    What what{};
    // Stays at its default when the item takes no argument.
    PositionText value;
};

// The tray is judged before the transport, so a closed tray without a disc says "open", not
// "stopped".
std::string_view modeText(const DriveStatus& drive)
{
    switch (drive.tray) {
    case TrayState::settling: return "not ready";
    case TrayState::open:
    case TrayState::empty: return "open";
    case TrayState::loaded: break;
    }
    switch (drive.transport) {
    case TransportState::playing: return "playing";
    case TransportState::paused: return "paused";
    case TransportState::stopped: break;
    }
    return "stopped";
}

// Where the audio that `sector` lies in ends: at the next data track, or
// the lead-out; `sector` itself when it lies in a data track.
std::int64_t audioEndFrom(const DiscToc& toc, std::int64_t sector)
{
    // The search starts at the track holding `sector`, so data tracks before it do not count.
    const auto from = toc.tracks.begin() + static_cast<std::ptrdiff_t>(toc.trackAt(sector));
    const auto data = std::find_if(from, toc.tracks.end(), [](const TocTrack& t) { return !t.audio; });
    if (data == toc.tracks.end()) return toc.leadOut();
    // With a data track starting at 20000, sector 5000 gives 20000, while sector 21000 inside that
    // track gives 21000.
    return data == from ? sector : data->start;
}

} // namespace

// One command as it is carried out: read, checked, then done.
struct CdAudioDevice::Command {
    std::array<Argument, maxItems> items{};
    std::size_t count = 0;
    // Taken once, after parsing; the handlers decide from this snapshot, which does not follow
    // what the mechanism does afterwards.
    DriveStatus drive;
    // Null unless a disc is loaded; handlers may dereference it only where the needs check has
    // asked for media.
    const DiscToc* toc = nullptr;
    ReplyText reply;

    // With no items given this is the value-initialised entry, not an error.
    const Argument& first() const { return items[0]; }
    // Looks only at the `count` entries filled in; null when the command did not name the item.
    const Argument* find(What what) const
    {
        const auto end = items.begin() + static_cast<std::ptrdiff_t>(count);
        const auto it = std::find_if(items.begin(), end, [&](const Argument& a) { return a.what == what; });
        return it == end ? nullptr : &*it;
    }
};

CdAudioDevice::CdAudioDevice(Clock& clock, std::unique_ptr<DriveMechanism> mechanism, Options options)
    : clock_(clock),
      mechanism_(std::move(mechanism)),
      options_(options)
{
}

CdAudioDevice::~CdAudioDevice() = default;

// Checks in the order an MCI device does: verb, device name, device opened,
// words, arguments, drive ready, disc present, then the command's own range
// checks. Only a command that passed them all reaches the mechanism.
std::uint32_t CdAudioDevice::run(const char* text, Command& c)
{
    if (!text) return mci_error::unrecognizedCommand;
    Words words(text);
    const auto name = words.next();
    if (name.empty()) return mci_error::unrecognizedCommand;
    const auto verb =
        std::find_if(std::begin(verbs), std::end(verbs), [&](const Verb& v) { return sameWord(name, v.name); });
    if (verb == std::end(verbs)) return mci_error::unrecognizedCommand;
    if (!sameWord(words.next(), deviceName)) return mci_error::invalidDeviceName;
    // Same error as for a wrong name, so the caller cannot tell the two apart.
    if (verb->needsOpenDevice && !open_) return mci_error::invalidDeviceName;

    const auto matched = matchItems(words, verb->items, verb->takes);
    if (matched.error != 0) return matched.error;
    // The strictest need of the verb and its items wins; std::max relies on Needs being declared
    // from weakest to strongest.
    Needs needs = verb->needs;
    for (const Matched& m : matched.matched()) {
        Argument& argument = c.items[c.count++];
        argument.what = m.item->what;
        if (m.item->arg != ArgKind::none) {
            // Positions are read in the format set by earlier commands, so a change of format
            // counts from the next command on.
            if (const auto error = readArgument(m, format_, argument.value)) return error;
        }
        needs = std::max(needs, m.item->needs);
    }

    c.drive = mechanism_->status();
    // Tested before the disc, so a settling tray says "not ready" rather than "no media".
    if (needs >= Needs::ready && c.drive.tray == TrayState::settling) return mci_error::deviceNotReady;
    c.toc = c.drive.tray == TrayState::loaded ? mechanism_->toc() : nullptr;
    if (needs == Needs::media && !c.toc) return mci_error::noMedia;

    switch (verb->action) {
    case Action::open:
        if (open_) return mci_error::deviceAlreadyOpen;
        open_ = true;
        // Each open starts again from msf; the channel switches keep their values.
        format_ = TimeFormat::msf;
        return 0;
    // Only the flag is dropped: the mechanism is not told, so a play is not stopped from here.
    case Action::close: open_ = false; return 0;
    case Action::set: return set(c);
    case Action::status: return status(c);
    case Action::seek: return seek(c);
    case Action::play: return play(c);
    case Action::stop: mechanism_->stop(); return 0;
    case Action::pause:
        // Pausing when nothing plays succeeds and does nothing; resume below treats a drive that
        // is not paused the same way.
        if (c.drive.transport == TransportState::playing) mechanism_->pause();
        return 0;
    case Action::resume:
        if (c.drive.transport == TransportState::paused) mechanism_->resume();
        return 0;
    }
    return mci_error::unsupportedFunction;
}

std::uint32_t CdAudioDevice::set(Command& c)
{
    // Starts from the present switches so that a one-sided item leaves the other side alone: left
    // on from {false, false} gives {true, false}.
    Channels channels = channels_;
    switch (c.first().what) {
    case What::formatTmsf: format_ = TimeFormat::tmsf; return 0;
    case What::formatMsf: format_ = TimeFormat::msf; return 0;
    case What::formatMilliseconds: format_ = TimeFormat::milliseconds; return 0;
    case What::doorOpen:
        // Only a tray that is really open is skipped; an empty closed one still goes to the
        // mechanism, though its mode also reads "open".
        if (c.drive.tray == TrayState::open) return 0;
        return mechanism_->openDoor() ? 0 : mci_error::hardware;
    case What::doorClosed:
        if (c.drive.tray != TrayState::open) return 0;
        return mechanism_->closeDoor() ? 0 : mci_error::hardware;
    case What::audioAllOn: channels = {true, true}; break;
    case What::audioAllOff: channels = {false, false}; break;
    case What::audioLeftOn: channels.left = true; break;
    case What::audioLeftOff: channels.left = false; break;
    case What::audioRightOn: channels.right = true; break;
    case What::audioRightOff: channels.right = false; break;
    default: return mci_error::unsupportedFunction;
    }
    channels_ = channels;
    mechanism_->setChannels(channels);
    return 0;
}

std::uint32_t CdAudioDevice::status(Command& c)
{
    const Argument& item = c.first();
    switch (item.what) {
    case What::mode: c.reply.append(modeText(c.drive)); return 0;
    case What::mediaPresent:
    // Both items ask the same thing: whether there is a table of contents to work with.
    case What::ready: c.reply.append(c.toc ? "true" : "false"); return 0;
    case What::timeFormat: c.reply.append(formatName(format_)); return 0;
    default: break;
    }
    const DiscToc& toc = *c.toc; // the catalogue asks for a disc for the rest
    const std::int64_t at = c.drive.position;
    switch (item.what) {
    case What::numberOfTracks: c.reply.appendNumber(static_cast<std::int64_t>(toc.tracks.size())); return 0;
    // trackAt counts from 0, the reply from 1.
    case What::currentTrack: c.reply.appendNumber(static_cast<std::int64_t>(toc.trackAt(at)) + 1); return 0;
    case What::position: writePosition(c.reply, format_, toc, at); return 0;
    case What::length: writeDiscLength(c.reply, format_, toc.leadOut()); return 0;
    case What::positionTrack:
    case What::lengthTrack: {
        const long track = item.value.field[0];
        // The test for less than 1 comes before the cast, which would turn a negative number into
        // a huge one. Track 1 is tracks[0].
        if (track < 1 || static_cast<std::size_t>(track) > toc.tracks.size()) return mci_error::outOfRange;
        const TocTrack& t = toc.tracks[static_cast<std::size_t>(track - 1)];
        if (item.what == What::lengthTrack) {
            writeLength(c.reply, format_, t.length);
        } else {
            writePosition(c.reply, format_, toc, t.start);
        }
        return 0;
    }
    default: return mci_error::unsupportedFunction;
    }
}

std::uint32_t CdAudioDevice::seek(Command& c)
{
    const Argument& item = c.first();
    // Stays 0, the start of the disc, for an item that is neither the end nor a position.
    std::int64_t target = 0;
    if (item.what == What::toEnd) {
        target = c.toc->leadOut();
    } else if (item.what == What::toPosition) {
        const auto frame = resolve(item.value, format_, *c.toc, false);
        if (!frame) return mci_error::outOfRange;
        target = *frame;
    }
    mechanism_->seek(target);
    return 0;
}

std::uint32_t CdAudioDevice::play(Command& c)
{
    std::optional<std::int64_t> from; // empty: from where the drive stands
    // Without a `to` the play runs to the lead-out, subject to the data track limit below.
    std::int64_t to = c.toc->leadOut();
    if (const auto* a = c.find(What::from)) {
        from = resolve(a->value, format_, *c.toc, false);
        if (!from) return mci_error::outOfRange;
    }
    if (const auto* a = c.find(What::to)) {
        const auto end = resolve(a->value, format_, *c.toc, true);
        if (!end) return mci_error::outOfRange;
        to = *end;
    }
    // Used for the checks only; the mechanism gets `from` itself, empty when the command named no
    // start.
    const std::int64_t start = from.value_or(c.drive.position);
    // Refuses an empty or backward range, and also a plain play when the drive already stands at
    // the lead-out.
    if (to <= start) return mci_error::outOfRange;
    // A data track ends a play as the end of the disc would: the play stops
    // where one begins, and one started on a data track stops at once.
    const std::int64_t audioEnd = audioEndFrom(*c.toc, start);
    if (audioEnd <= start) {
        mechanism_->seek(start);
        return 0;
    }
    // From 5000 to 30000 with a data track at 20000, the play ends at 20000.
    mechanism_->play(from, std::min(to, audioEnd));
    return 0;
}

std::uint32_t CdAudioDevice::mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                           std::uint16_t /*callback*/)
{
    Command c;
    std::uint32_t result = run(command, c);
    // Without a buffer the answer is dropped and the command still succeeds. The length includes
    // the closing null: "stopped" needs 8, and 7 gives paramOverflow.
    const bool replyWanted = reply != nullptr && replyLength > 0;
    // Only status commands answer, and they change nothing: a reply that does
    // not fit fails the command with nothing changed.
    if (result == 0 && replyWanted && c.reply.view().size() >= replyLength) result = mci_error::paramOverflow;
    if (replyWanted) {
        // A failed call leaves an empty reply ("" rather than a null view,
        // which std::copy would hand to memmove).
        const std::string_view text = result == 0 ? c.reply.view() : std::string_view("");
        std::copy(text.begin(), text.end(), reply);
        reply[text.size()] = '\0';
    }
    // Passes on every call, failed ones too, and only after the command has taken effect.
    clock_.sleepFor(options_.latency);
    return result;
}

Milliseconds CdAudioDevice::modeSteadyFor()
{
    // A closed device gives the longest time there is, without asking the mechanism.
    return open_ ? mechanism_->steadyFor() : Milliseconds::max();
}

MciService::HandChanges CdAudioDevice::handChanges()
{
    const DriveStatus drive = mechanism_->status();
    return {mechanism_->changesByHand(), drive.tray == TrayState::open};
}

std::string CdAudioDevice::mode()
{
    // The words a status command would give, but without its latency and whether or not the device
    // is open.
    return std::string(modeText(mechanism_->status()));
}

long CdAudioDevice::positionFrames()
{
    const DriveStatus drive = mechanism_->status();
    // 0 also stands for no loaded disc, so it does not by itself mean the start of one.
    return drive.tray == TrayState::loaded ? static_cast<long>(drive.position) : 0;
}

int CdAudioDevice::currentTrack()
{
    const DriveStatus drive = mechanism_->status();
    const DiscToc* toc = drive.tray == TrayState::loaded ? mechanism_->toc() : nullptr;
    // Tracks count from 1; 0 means there is no disc to name one on.
    return toc ? static_cast<int>(toc->trackAt(drive.position)) + 1 : 0;
}

bool CdAudioDevice::audioOn() const
{
    // One side switched off is enough for false, so false does not mean silence.
    return channels_.left && channels_.right;
}
bool CdAudioDevice::leftAudioOn() const
{
    return channels_.left;
}
bool CdAudioDevice::rightAudioOn() const
{
    return channels_.right;
}
bool CdAudioDevice::deviceOpen() const
{
    return open_;
}
std::string CdAudioDevice::timeFormat() const
{
    // Outlives a close: the last format set is given until the next open puts it back to msf.
    return std::string(formatName(format_));
}

} // namespace spindl
