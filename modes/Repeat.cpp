// The A-B repeat: the first click marks A, the second marks B and repeats
// the stretch from A to B until the third click, which is taken up between
// two passes and lets the disc play on from A.
#include "ui/Form1.h"

#include "device/ReplyReading.h"
#include "platform/CdTime.h"
#include "ui/Captions.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace spindl {

namespace {

// Every pass takes at least this long, with window events handled for the
// rest of it, so a pass that ends at once (a refused play, A equal to B, a
// drive without a disc) does not spin a core.
constexpr Milliseconds shortestPass{100};
// What the wait for the end of a pass allows beyond the stretch's length.
constexpr Milliseconds passMargin{5000};
// The pause between two polls of the pass's wait when the drive cannot tell
// when its play ends: B is seen this late at most.
constexpr Milliseconds passPollInterval{10};
// No audio disc plays longer than this.
constexpr long longestDiscFrames = cd::framesOf(100, 0, 0);

// The two-digit fields of "dd:dd:...:dd" with `count` fields, or nothing when
// `text` is not laid out so.
std::optional<std::vector<long>> twoDigitFields(std::string_view text, std::size_t count)
{
    if (text.size() != count * 3 - 1) return std::nullopt;
    std::vector<long> fields;
    for (std::size_t at = 0; at < text.size(); at += 3) {
        if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return std::nullopt;
        if (at + 2 < text.size() && text[at + 2] != ':') return std::nullopt;
        fields.push_back(readNumber(text.substr(at, 2)));
    }
    return fields;
}

// A position "tt:mm:ss:ff": the track, and the frame within the track.
struct TrackPosition {
    int track;
    long frame;
};

std::optional<TrackPosition> readPosition(std::string_view text)
{
    const auto fields = twoDigitFields(text, 4);
    if (!fields) return std::nullopt;
    const auto& f = *fields;
    return TrackPosition{static_cast<int>(f[0]), cd::framesOf(f[1], f[2], f[3])};
}

// A track length "mm:ss:ff" in frames.
std::optional<long> readLength(std::string_view text)
{
    const auto fields = twoDigitFields(text, 3);
    if (!fields) return std::nullopt;
    const auto& f = *fields;
    return cd::framesOf(f[0], f[1], f[2]);
}

Milliseconds framesToTime(long frames)
{
    return Milliseconds(cd::millisecondsOf(frames));
}

} // namespace

void Form1::cmd_rep_Click()
{
    const std::string caption = cmd_rep.caption();
    ReplyBuffer reply;

    if (caption == captions::startRepeat) {
        Timer2.setEnabled(false);
        Timer3.setEnabled(false);
        ShuffleTimer.setEnabled(false);
        lbl_rep.setVisible(true);
        device_.send("status cdaudio position", reply);
        RepeatStart = std::string(reply.text());
        cmd_rep.setCaption(captions::endRepeat);
        return;
    }

    if (caption == captions::endRepeat) {
        device_.send("status cdaudio position", reply);
        RepeatEnd = std::string(reply.text());
        cmd_rep.setCaption(captions::stopRepeating);
        startRefresh();
        const Milliseconds bound = repeatPassBound(reply);
        // The third click, taken up between two passes, changes the caption.
        while (cmd_rep.caption() == captions::stopRepeating) playRepeatPass(reply, bound);
        return;
    }

    if (caption == captions::stopRepeating) {
        device_.send("play cdaudio from " + RepeatStart, reply);
        cmd_rep.setCaption(captions::startRepeat);
        lbl_rep.setVisible(false);
        if (RandomFlag) Timer2.setEnabled(true);
        // A program whose selection is still open has no list playing yet;
        // its timer starts when the selection ends.
        if (ProgramFlag && cmd_prog.caption() != captions::endProgram) Timer3.setEnabled(true);
        if (ShuffleFlag) ShuffleTimer.setEnabled(true);
    }
}

Milliseconds Form1::repeatPassBound(ReplyBuffer& reply)
{
    const auto start = readPosition(slice(RepeatStart, 1, 11));
    const auto end = readPosition(slice(RepeatEnd, 1, 11));
    // Points that are no positions: the longest a disc plays.
    if (!start || !end) return framesToTime(longestDiscFrames) + passMargin;
    if (end->track < start->track) return passMargin; // B before A: nothing plays
    if (end->track == start->track) return framesToTime(std::max(0L, end->frame - start->frame)) + passMargin;

    // Across tracks: the rest of A's track, the tracks between, and B's
    // place in its track. A length the drive cannot tell leaves the longest
    // a disc can play from A onwards; failures are not reported, as with
    // every command of the repeat.
    long frames = end->frame - start->frame;
    for (int track = start->track; track < end->track; ++track) {
        const std::uint32_t result = device_.send("status cdaudio length track " + decimal(track), reply);
        const auto length = readLength(reply.text());
        if (result != 0 || !length) return framesToTime(longestDiscFrames - start->frame) + passMargin;
        frames += *length;
    }
    return framesToTime(std::max(0L, frames)) + passMargin;
}

void Form1::playRepeatPass(ReplyBuffer& reply, Milliseconds bound)
{
    RepeatStart = slice(RepeatStart, 1, 11);
    RepeatEnd = slice(RepeatEnd, 1, 11);
    const Milliseconds started = services_.clock.now();
    // A stop clicked between passes does not leave "Stopped" showing while
    // the stretch plays.
    lblds.setCaption(captions::statusPlaying);
    const bool refused = device_.send("play cdaudio from " + RepeatStart + " to " + RepeatEnd, reply) != 0;

    // A refused play plays nothing, so its pass waits for nothing: a drive
    // still playing what it played before would hold the window to the
    // bound (to the end of the disc when B did not read).
    const bool settled = waitForRepeatPassEnd(started, refused ? Milliseconds(0) : bound, reply);

    // The events that came during the pass run now, the third click among
    // them; a pass that ended at once, or without the drive stopping, is
    // stretched to the shortest pass.
    const Milliseconds elapsed = services_.clock.now() - started;
    if (!settled)
        services_.toolkit.doEventsFor(shortestPass);
    else if (elapsed < shortestPass)
        services_.toolkit.doEventsFor(shortestPass - elapsed);
    else
        services_.toolkit.doEvents();
}

bool Form1::waitForRepeatPassEnd(Milliseconds started, Milliseconds bound, ReplyBuffer& reply)
{
    // Until the drive stops at B; no events meanwhile, and no poll before the
    // drive's mode may have changed. A drive that cannot report stopped (door
    // open, no disc, a failing query, a refused play that left it paused, or
    // a play that outlasts the stretch) ends the wait as well.
    for (;;) {
        const std::uint32_t result = device_.send("status cdaudio mode", reply);
        const std::string_view mode = reply.text();
        if (contains(mode, "opp")) return true;
        if (result != 0 || contains(mode, "open") || contains(mode, "not ready") || contains(mode, "paused") ||
            services_.clock.now() - started > bound)
            return false;
        pauseBeforeNextPoll(passPollInterval);
    }
}

} // namespace spindl
