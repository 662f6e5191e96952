// How the window takes events: start-up first, ticks only when they may run,
// modal boxes that hold the ticks back, and the pause between two polls of a
// wait that takes no events.
#include "ui/Form1.h"

#include <algorithm>
#include <utility>

namespace spindl {

namespace {

// The longest pause between two polls, whatever the drive foresees: a change
// it cannot foresee (a door pushed in by hand, another program's command) is
// seen within this, and four polls a second cost next to nothing. The window
// paints and closes meanwhile (waitWithoutInput).
constexpr Milliseconds longestPollPause{250};

} // namespace

void Form1::pauseBeforeNextPoll(Milliseconds whenUnforeseen)
{
    const Milliseconds steady = services_.mci.modeSteadyFor();
    const Milliseconds pause = steady.count() > 0 ? std::min(steady, longestPollPause) : whenUnforeseen;
    services_.toolkit.waitWithoutInput(pause);
}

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
