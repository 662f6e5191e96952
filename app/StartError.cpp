/*
 * Decides whether a start-up error also needs a window, and shows it in a modal box; the decision
 * is kept apart from reading the environment so that it depends on its two arguments alone.
 */
#include "app/StartError.h"

#include "bindings/qt/MessageBox.h"

#include <QtGlobal>

#include <unistd.h>

namespace spindl::app {

bool showsStartErrorInABox(bool displayNamed, bool errorIsTerminal)
{
    return displayNamed && !errorIsTerminal;
}

bool showsStartErrorInABox()
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return showsStartErrorInABox(display, isatty(STDERR_FILENO) == 1);
}

void showStartError(const std::string& line)
{
    qt::MessageBox box(nullptr, QStringLiteral("SPINDL"), QString::fromStdString(line));
    box.exec();
}

} // namespace spindl::app
