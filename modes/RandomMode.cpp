// Random: one random track after another, without end. Every pick goes
// through the whole stop action before its track plays.
#include "ui/Form1.h"

#include "device/ReplyReading.h"

#include <algorithm>
#include <cmath>

namespace spindl {

void Form1::cmd_rand_Click()
{
    Command5_Click();

    RandomFlag = true;
    Timer2.setEnabled(true);
    startRefresh();
    lbl_rand.setVisible(true);
    lbl_shuf.setVisible(false);
    lbl_prog.setVisible(false);

    setAutoPlayButtons();
    cmd_shuf.setEnabled(false);
    cmd_prog.setEnabled(false);

    ReplyBuffer reply;
    device_.send("status cdaudio number of tracks", reply);
    const int trackCount = readNumber(reply.text());

    services_.random.randomize();
    const double r = services_.random.next();
    int track = 1 + static_cast<int>(std::floor(std::max(trackCount, 0) * r));
    if (trackCount >= 1) track = std::min(track, trackCount); // r is below 1, but never trust rounding
    playModeTrack(track, trackCount);
}

void Form1::Timer2_Timer()
{
    if (!RandomFlag) return;

    ReplyBuffer reply;
    device_.send("status cdaudio mode", reply);
    // No disc can play with the door open: the timer stops polling.
    if (contains(reply.text(), "open"))
        Timer2.setEnabled(false);
    else if (contains(reply.text(), "opp"))
        cmd_rand_Click();
}

} // namespace spindl
