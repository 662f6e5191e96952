#pragma once

#include "app/Player.h"
#include "app/SourceChoice.h"
#include "platform/Clock.h"

#include <string>

namespace spindl::app {

// What the environment chooses for a player that plays.
struct PlayerSettings {
    // False with SPINDL_AUDIO=none: no sound output, the drive plays
    // silently, in real time.
    bool soundServer = true;
    // False with SPINDL_DEEMPHASIS=off: pre-emphasised tracks play as they
    // are recorded.
    bool deemphasis = true;
};

// Tells `line` on standard error, after the program's name.
void say(const std::string& line);

// The player's parts on `opened`, wired together: the sound output, the
// cdaudio device over the source, the desktop's notifications and media
// controls, and the window. Needs the QApplication; shows start-up's boxes,
// then the window, and runs the event loop until the window is closed.
// Returns the exit status.
int runWiredPlayer(Clock& clock, OpenedSource& opened, const PlayerSettings& settings, const PlayerHooks& hooks);

} // namespace spindl::app
