// How the window takes events: start-up first, ticks only when they may run,
// and modal boxes that hold the ticks back.
#include "ui/Form1.h"

namespace spindl {

void Form1::load()
{
    if (loaded_) return;
    Form_Load();
    loaded_ = true;
}

void Form1::deliverTick(Timer& timer)
{
    const auto all = timers();
    std::size_t index = 0;
    while (index < all.size() && all[index] != &timer) ++index;
    if (index == all.size()) return;
    if (!loaded_ || modalDepth_ > 0 || !timer.enabled() || ticking_[index]) return;

    ticking_[index] = true;
    if (timer.onTick) timer.onTick();
    ticking_[index] = false;
}

void Form1::showMessage(std::string_view title, std::string_view text)
{
    ++modalDepth_;
    services_.toolkit.messageBox(title, text);
    --modalDepth_;
    if (modalDepth_ == 0) {
        for (Timer* timer : timers())
            if (timer->enabled()) timer->restartInterval();
    }
}

void Form1::markTrack(int track, int trackCount)
{
    // Only cells that exist are touched: a count above 30 or a track outside
    // 1 to 30 marks what lies on the bar and nothing else.
    for (int cell = 0; cell < trackCount && cell < trackCells; ++cell) lbl1[cell].setForeColor(colors::yellow);
    if (track >= 1 && track <= trackCells) lbl1[track - 1].setForeColor(colors::red);
}

} // namespace spindl
