// Shuffle: every track of the disc once, in an order drawn at the click, one
// track per timer tick that finds the drive stopped.
#include "ui/Form1.h"

#include "device/ReplyReading.h"

#include <algorithm>
#include <cmath>

namespace spindl {

namespace {

// Redraws for one position before the draw takes the smallest track not yet
// in the order. A fair source almost never gets there (30 tracks, last
// position: (29/30)^1000, about 2e-15); a source that repeats its values
// would otherwise never finish.
constexpr int maxRedraws = 1000;

} // namespace

void Form1::setAutoPlayButtons()
{
    Command1.setEnabled(false);
    Command4.setEnabled(false);
    Command3.setEnabled(false);
    Command2.setEnabled(false);
    Command8.setEnabled(true);
    Command9.setEnabled(true);
    Command10.setEnabled(true);
    Command11.setEnabled(false);
}

void Form1::cmd_shuf_Click()
{
    Command5_Click();

    ShuffleFlag = true;
    RandomFlag = false;
    lbl_rand.setVisible(false);
    lbl_shuf.setVisible(true);
    lbl_cue.setCaption("C u e: ");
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

    const auto inOrder = [this](int track, int before) {
        for (int earlier = 1; earlier < before; ++earlier)
            if (ShuffleList[earlier] == track) return true;
        return false;
    };

    for (int position = 1; position <= tracks; ++position) {
        int track = 0;
        for (int redraws = 0;; ++redraws) {
            if (redraws == maxRedraws) {
                track = 1;
                while (inOrder(track, position)) ++track;
                break;
            }
            services_.random.randomize();
            const double r = services_.random.next();
            track = 1 + static_cast<int>(std::floor(tracks * r));
            track = std::clamp(track, 1, tracks);  // r is below 1, but never trust rounding

            if (inOrder(track, position)) ShuffleCount = true;
            if (!ShuffleCount) break;
            ShuffleCount = false;
        }
        ShuffleList[position] = static_cast<std::int16_t>(track);
        lblds.setVisible(true);
        lblds.setCaption("Disk Status: Shuffling Tracks");
    }

    for (int position = 1; position <= tracks; ++position)
        lbl_cue.setCaption(lbl_cue.caption() + " " + decimal(ShuffleList[position]));

    ShuffleTimer.setEnabled(true);
}

void Form1::ShuffleTimer_Timer()
{
    if (!ShuffleFlag) return;

    ReplyBuffer reply;
    device_.send("status cdaudio mode", reply);
    if (!contains(reply.text(), "opp")) return;

    device_.send("status cdaudio number of tracks", reply);
    const int trackCount = readNumber(reply.text());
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
