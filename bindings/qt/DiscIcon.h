#pragma once

#include <QIcon>
#include <QPixmap>

namespace spindl::qt {

// A compact disc seen from above, drawn at `size` pixels square.
QPixmap discPixmap(int size);

// The window icon: the disc at 32 and 16 pixels.
QIcon discIcon();

} // namespace spindl::qt
