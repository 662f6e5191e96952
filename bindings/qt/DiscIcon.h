#pragma once

#include <QIcon>
#include <QImage>

namespace spindl::qt {

// A compact disc seen from above, drawn at `size` pixels square. Needs no
// running application, so the installed icons are drawn from it at build time.
QImage discImage(int size);

// The window icon: the disc at 32 and 16 pixels.
QIcon discIcon();

} // namespace spindl::qt
