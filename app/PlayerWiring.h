#pragma once

#include "app/Player.h"
#include "app/SourceChoice.h"
#include "platform/Clock.h"

#include <memory>

namespace spindl {
class Form1;
class MciService;
namespace qt {
class QtWindow;
}
} // namespace spindl

namespace spindl::app {

class PlayerMenu;
class PlayerSources;

// What the environment chooses for a player that plays.
struct PlayerSettings {
    // False with SPINDL_AUDIO=none: no sound output, the drive plays
    // silently, in real time.
    bool soundServer = true;
    // False with SPINDL_DEEMPHASIS=off: pre-emphasised tracks play as they
    // are recorded.
    bool deemphasis = true;
};

// The player's parts on `opened`, wired together: the sound output, the
// cdaudio device over the sources, the desktop's notifications and media
// controls, the window and its menu. Needs the QApplication, on whose
// thread it is made, started and destroyed.
class WiredPlayer {
public:
    WiredPlayer(Clock& clock, OpenedSource opened, const PlayerSettings& settings, const PlayerHooks& hooks = {});
    ~WiredPlayer();
    WiredPlayer(const WiredPlayer&) = delete;
    WiredPlayer& operator=(const WiredPlayer&) = delete;

    // Start-up shows its two boxes, then the window shows.
    void start();

    Form1& form();
    qt::QtWindow& window();
    PlayerSources& sources();
    PlayerMenu& menu();
    // The service the window calls.
    MciService& drive();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// A WiredPlayer started, run until the window is closed. Returns the exit
// status.
int runWiredPlayer(Clock& clock, OpenedSource opened, const PlayerSettings& settings, const PlayerHooks& hooks);

} // namespace spindl::app
