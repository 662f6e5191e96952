// Shuffle: every track of the disc once, in an order drawn at the click, one
// track per timer tick that finds the drive stopped.
#include "ui/Form1.h"

#include "device/ReplyReading.h"
#include "ui/Captions.h"

#include <algorithm>
#include <cmath>

namespace spindl {

namespace {

// Redraws for one position before the draw takes the smallest track not yet
// in the order. A fair source almost never gets there (30 tracks, last
// position: (29/30)^1000, about 2e-15); a source that repeats its values
// would otherwise never finish.
constexpr int maxRedraws = 1000;

// True when `track` stands at one of the positions 1 to before - 1 of `list`.
bool drawnBefore(const PlayerState::TrackList& list, int track, int before)
{
    for (int earlier = 1; earlier < before; ++earlier)
        if (list[static_cast<std::size_t>(earlier)] == track) return true;
    return false;
}

} // namespace

void Form1::cmd_shuf_Click()
{
    Command5_Click();

    ShuffleFlag = true;
    RandomFlag = false;
    lbl_rand.setVisible(false);
    lbl_shuf.setVisible(true);
    lbl_cue.setCaption(captions::cueStart);
    lbl_cue.setVisible(true);
    ShufflePos = 0;

    setAutoPlayButtons();
    cmd_rand.setEnabled(false);
    cmd_prog.setEnabled(false);

    ReplyBuffer reply;
    device_.send("status cdaudio number of tracks", reply);
    // The order has 30 positions: tracks above 30 take no part, and a reply
    // without a number gives an empty order.
    const int tracks = std::clamp(readNumber(reply.text()), 0, listPositions);

    for (int position = 1; position <= listPositions; ++position) ShuffleList[position] = emptyEntry;

    drawShuffleOrder(tracks);

    for (int position = 1; position <= tracks; ++position)
        lbl_cue.setCaption(lbl_cue.caption() + " " + decimal(ShuffleList[position]));

    ShuffleTimer.setEnabled(true);
    startRefresh();
}

void Form1::drawShuffleOrder(int tracks)
{
    for (int position = 1; position <= tracks; ++position) {
        ShuffleList[position] = static_cast<std::int16_t>(drawShuffleTrack(position, tracks));
        lblds.setVisible(true);
        lblds.setCaption(captions::statusShuffling);
    }
}

int Form1::drawShuffleTrack(int position, int tracks)
{
    for (int redraws = 0;; ++redraws) {
        if (redraws == maxRedraws) {
            int track = 1;
            while (drawnBefore(ShuffleList, track, position)) ++track;
            return track;
        }
        services_.random.randomize();
        const double r = services_.random.next();
        int track = 1 + static_cast<int>(std::floor(tracks * r));
        track = std::clamp(track, 1, tracks); // r is below 1, but never trust rounding

        if (drawnBefore(ShuffleList, track, position)) ShuffleCount = true;
        if (!ShuffleCount) return track;
        ShuffleCount = false;
    }
}

void Form1::ShuffleTimer_Timer()
{
    if (!ShuffleFlag) return;

    ReplyBuffer reply;
    device_.send("status cdaudio mode", reply);
    // No disc can play with the door open: the timer stops polling.
    if (contains(reply.text(), "open")) {
        ShuffleTimer.setEnabled(false);
        return;
    }
    if (!contains(reply.text(), "opp")) return;

    device_.send("status cdaudio number of tracks", reply);
    const int trackCount = readNumber(reply.text());
    // A cued entry plays first; otherwise the order moves on.
    if (EntryCued)
        EntryCued = false;
    else
        ShufflePos = static_cast<std::int16_t>(std::min(ShufflePos + 1, listPositions + 1));

    // The order ends after the disc's last track, and at the latest after
    // position 30; an empty position (an order drawn while the track count
    // could not be read) ends it as well instead of playing track 100.
    const int track = entryAt(ShuffleList, ShufflePos);
    if (ShufflePos <= trackCount && track != emptyEntry) {
        playModeTrack(track, trackCount);
        return;
    }

    ShuffleTimer.setEnabled(false);
    Command5_Click();
}

} // namespace spindl
