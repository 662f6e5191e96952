/*
 * Puts one line on standard error before anything that can fail, then hands the same text to the
 * session bus as a message whose reply is never read.
 */
#include "bindings/qt/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace spindl::qt {

void tellDesktop(const QString& line)
{
    std::fprintf(stderr, "spindl: %s\n", line.toUtf8().constData());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Application, replaces id, icon, summary, body, actions, hints, timeout
    // (-1: the server's default).
    notify << QStringLiteral("SPINDL") << 0u << QStringLiteral("org.example.spindl") << QStringLiteral("SPINDL") << line
           << QStringList() << QVariantMap() << -1;
    // Keeps the bus from launching a notification service that is installed but not running; the
    // message then goes undelivered.
    notify.setAutoStartService(false);
    bus.send(notify);
}

} // namespace spindl::qt
