#pragma once

class QWidget;

namespace spindl::qt {

// What the window asks of an X server beyond what Qt asks for it; nothing
// elsewhere (offscreen, Wayland).

// The frame of a fixed dialog: title bar, border, the window menu and the
// close button, no minimize, maximize or resize, as the Motif hints that
// window managers honour say it. Qt asks for a resizable frame whatever the
// window's size. Called once the native window exists and before it is
// mapped (the window's first show event).
void askForFixedDialogFrame(QWidget& window);

// Detectable auto-repeat: a key held down sends presses and then one release,
// never the release and press pairs that would read as the user letting go
// when the window thread is late to look at them. For this program's whole
// connection, once.
void askForDetectableAutoRepeat();

} // namespace spindl::qt
