#include "bench/WindowInput.h"

#include <QAbstractButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace spindl::bench {

void clickButton(QWidget& window, const char* name)
{
    auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) {
        std::fprintf(stderr, "spindl-bench-player: the button %s cannot be clicked\n", name);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    button->click();
}

} // namespace spindl::bench
