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

} // namespace spindl
