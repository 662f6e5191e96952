#pragma once

#include <functional>

class QWidget;

namespace spindl {
class CdromSystem;
class DeviceNodes;
class MciService;
} // namespace spindl

namespace spindl::app {

// What a caller may add to a run of the player. The benchmark uses it to
// close the start-up boxes as they come, to watch the window and to count
// the window's commands, the tests to put CD drives of their own in; the
// player itself adds nothing.
struct PlayerHooks {
    // After the application exists, before the start-up boxes.
    std::function<void()> applicationStarted;
    // The main window, before it is first shown.
    std::function<void(QWidget&)> windowCreated;
    // Given the drive as the window would call it, returns the service the
    // window is to call instead: one that passes every call on to `drive`
    // unchanged and outlives the run. Called once, before the window exists.
    std::function<MciService&(MciService& drive)> windowDrive;
    // The CD drives' system calls and the names of their nodes, in place of
    // the machine's (null); they outlive the run.
    CdromSystem* cdroms = nullptr;
    DeviceNodes* deviceNodes = nullptr;
};

// The whole player: reads the command line and the environment, opens the
// source (a line and status 2 when it cannot), then runs the window until it
// is closed. Returns the exit status.
int runPlayer(int argc, char** argv, const PlayerHooks& hooks = {});

} // namespace spindl::app
