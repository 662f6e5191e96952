#pragma once

class QWidget;

namespace spindl::bench {

// Clicks the window's button `name` (its control's name, such as "Command1")
// as the keyboard does: the button's own click path runs its click handler.
// A button that is missing or cannot take the click ends the process with a
// line and status 1: a measurement without its click would be wrong.
void clickButton(QWidget& window, const char* name);

// Posts a left mouse button press (`down`) or release on the window's button
// `name`, as the window system delivers them; missing, as clickButton.
void postMouseButton(QWidget& window, const char* name, bool down);

} // namespace spindl::bench
