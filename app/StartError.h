#pragma once

#include <string>

namespace spindl::app {

// Whether a source refused at start is shown in a box as well as on
// standard error: when the environment names a display (DISPLAY or
// WAYLAND_DISPLAY set and not empty) and standard error is no terminal, as
// when a file manager starts the player.
bool showsStartErrorInABox(bool displayNamed, bool errorIsTerminal);
// The same, read from this process's environment and standard error.
bool showsStartErrorInABox();

// Shows `line` in a plain box with one OK button and returns when it is
// closed. Needs a QApplication.
void showStartError(const std::string& line);

} // namespace spindl::app
