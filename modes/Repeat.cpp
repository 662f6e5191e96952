// The A-B repeat: the first click marks A, the second marks B and repeats
// the stretch from A to B until the third click, which is taken up between
// two passes and lets the disc play on from A.
#include "ui/Form1.h"

#include "device/ReplyReading.h"
#include "ui/Captions.h"

#include <algorithm>
#include <optional>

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
constexpr long longestDiscFrames = 100L * 60 * 75;
constexpr long framesPerSecond = 75;

// A position "tt:mm:ss:ff": the track, and the frame within the track.
struct TrackPosition {
    int track;
    long frame;
};

std::optional<TrackPosition> readPosition(std::string_view text)
{
    if (text.size() != 11) return std::nullopt;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool separator = at % 3 == 2;
        if (separator ? text[at] != ':' : (text[at] < '0' || text[at] > '9')) return std::nullopt;
    }
    const auto field = [&](int position) { return readNumber(text.substr(static_cast<std::size_t>(position), 2)); };
    return TrackPosition{field(0), (field(3) * 60L + field(6)) * framesPerSecond + field(9)};
}

// How long the wait for the end of a pass from `a` to `b` may last. Within
// one track the stretch's length is known; across tracks it depends on track
// lengths that only further commands could tell, so the bound is the longest
// a disc can play from A's place in its track onwards.
Milliseconds passBound(std::string_view a, std::string_view b)
{
    const auto start = readPosition(a);
    const auto end = readPosition(b);
    long frames = longestDiscFrames;
    if (start && end) {
        if (end->track < start->track) frames = 0;  // B before A: nothing plays
        else if (end->track == start->track) frames = std::max(0L, end->frame - start->frame);
        else frames = longestDiscFrames - start->frame;
    }
    return Milliseconds(frames * 1000 / framesPerSecond) + passMargin;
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
        // The third click, taken up between two passes, changes the caption.
        while (cmd_rep.caption() == captions::stopRepeating) playRepeatPass(reply);
        return;
    }

    if (caption == captions::stopRepeating) {
        device_.send("play cdaudio from " + RepeatStart, reply);
        cmd_rep.setCaption(captions::startRepeat);
        lbl_rep.setVisible(false);
        if (RandomFlag) Timer2.setEnabled(true);
        if (ProgramFlag) Timer3.setEnabled(true);
        if (ShuffleFlag) ShuffleTimer.setEnabled(true);
    }
}

void Form1::playRepeatPass(ReplyBuffer& reply)
{
    RepeatStart = slice(RepeatStart, 1, 11);
    RepeatEnd = slice(RepeatEnd, 1, 11);
    const Milliseconds started = services_.clock.now();
    const Milliseconds bound = passBound(RepeatStart, RepeatEnd);
    device_.send("play cdaudio from " + RepeatStart + " to " + RepeatEnd, reply);

    const bool settled = waitForRepeatPassEnd(started, bound, reply);

    // The events that came during the pass run now, the third click among
    // them; a pass that ended at once, or without the drive stopping, is
    // stretched to the shortest pass.
    const Milliseconds elapsed = services_.clock.now() - started;
    if (!settled) services_.toolkit.doEventsFor(shortestPass);
    else if (elapsed < shortestPass) services_.toolkit.doEventsFor(shortestPass - elapsed);
    else services_.toolkit.doEvents();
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
