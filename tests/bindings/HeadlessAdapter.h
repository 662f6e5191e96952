#pragma once

#include "tools/headless_player/HeadlessPlayer.h"

#include <functional>
#include <utility>

namespace spindl::bindings_test {

// The window on the headless toolkit, for the toolkit contract suite: time
// is simulated, so every bound holds exactly.
class HeadlessAdapter {
public:
    static constexpr const char* name = "Headless";

    HeadlessAdapter()
    {
        player.toolkit.onMessageBox = [this](const HeadlessToolkit::MessageBoxShown&) {
            lastBoxClosedAt_ = now() + boxOpenTime_;
        };
    }

    // Start-up, its boxes closed at once.
    void start() { player.start(); }

    // An event pending from now on, as input queued for the window.
    void post(std::function<void()> event) { player.toolkit.at(Milliseconds(0), std::move(event)); }

    // The user clicks `button` `fromNow` from now.
    void clickAfter(Milliseconds fromNow, CommandButton& button)
    {
        player.toolkit.at(fromNow, [this, &button] { player.toolkit.click(button); });
    }

    // Each later box stays open for `open` before the user closes it.
    void holdBoxesOpenFor(Milliseconds open)
    {
        boxOpenTime_ = open;
        player.toolkit.setBoxOpenTime(open);
    }
    Milliseconds lastBoxClosedAt() const { return lastBoxClosedAt_; }

    Milliseconds now() const { return player.clock.now(); }

    // Lets events run at top level until `done` holds; false when `bound`
    // passes first.
    bool runUntil(const std::function<bool()>& done, Milliseconds bound)
    {
        const Milliseconds end = now() + bound;
        while (!done()) {
            if (now() >= end) return false;
            player.toolkit.advance(Milliseconds(1));
        }
        return true;
    }

    HeadlessPlayer player{HeadlessPlayer::Setup{builtInDiscs(), {.latency = Milliseconds(0)}}};
    Form1& form = player.form;
    Toolkit& toolkit = player.toolkit;

private:
    Milliseconds boxOpenTime_{0};
    Milliseconds lastBoxClosedAt_{0};
};

} // namespace spindl::bindings_test
