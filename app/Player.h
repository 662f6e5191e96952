#pragma once

#include <functional>

class QWidget;

namespace spindl::app {

// What a caller may add to a run of the player. The benchmark uses it to
// close the start-up boxes as they come and to watch the window; the player
// itself adds nothing.
struct PlayerHooks {
    // After the application exists, before the start-up boxes.
    std::function<void()> applicationStarted;
    // The main window, before it is first shown.
    std::function<void(QWidget&)> windowCreated;
};

// The whole player: reads the command line and the environment, opens the
// source (a line and status 2 when it cannot), then runs the window until it
// is closed. Returns the exit status.
int runPlayer(int argc, char** argv, const PlayerHooks& hooks = {});

} // namespace spindl::app
