#pragma once

#include <QString>

namespace spindl::qt {

// Tells the user one line where a desktop shows such things: standard
// error, and a notification through the session bus's notification service
// (org.freedesktop.Notifications) when one runs. It waits for no answer,
// and with no bus or no service the line goes to standard error alone.
void tellDesktop(const QString& line);

} // namespace spindl::qt
