// How the window takes events: start-up first, ticks only when they may run,
// and modal boxes that hold the ticks back.
#include "ui/Form1.h"

#include <algorithm>
#include <utility>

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
    const auto found = std::find(all.begin(), all.end(), &timer);
    if (found == all.end() || !timer.enabled()) return;
    const auto index = static_cast<std::size_t>(found - all.begin());
    if (modalDepth_ > 0) {
        droppedInBox_[index] = true;
        return;
    }
    if (!loaded_ || ticking_[index]) return;

    ticking_[index] = true;
    if (timer.onTick) timer.onTick();
    ticking_[index] = false;
}

void Form1::showMessage(std::string_view title, std::string_view text)
{
    ++modalDepth_;
    services_.toolkit.messageBox(title, text);
    --modalDepth_;
    if (modalDepth_ > 0) return;
    const auto all = timers();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (std::exchange(droppedInBox_[i], false)) all[i]->restartInterval();
}

} // namespace spindl
