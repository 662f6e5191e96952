#include "app/Handover.h"

#include "bindings/qt/Mpris.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QUrl>

namespace spindl::app {

namespace {

// A connection of its own, closed when the handover is done.
class HandoverConnection {
public:
    HandoverConnection()
        : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("spindl-handover")))
    {
    }
    ~HandoverConnection() { QDBusConnection::disconnectFromBus(connection_.name()); }
    QDBusConnection& operator*() { return connection_; }

private:
    QDBusConnection connection_;
};

constexpr int answerTimeoutMs = 25000;

} // namespace

Handover handOver(const std::vector<std::string>& sheets, std::string& line)
{
    HandoverConnection connection;
    if (!(*connection).isConnected() || (*connection).interface() == nullptr) return Handover::noPlayer;
    const QString player = QString::fromLatin1(qt::Mpris::busName);
    if (!(*connection).interface()->isServiceRegistered(player).value()) return Handover::noPlayer;
    for (const std::string& sheet : sheets) {
        const QString absolute = QDir::current().absoluteFilePath(QString::fromStdString(sheet));
        QDBusMessage open = QDBusMessage::createMethodCall(player, QString::fromLatin1(qt::Mpris::objectPath),
                                                           QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                           QStringLiteral("OpenUri"));
        open << QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded);
        const QDBusMessage reply = (*connection).call(open, QDBus::Block, answerTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // The player went away meanwhile: this one plays.
            if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))
                return Handover::noPlayer;
            line = reply.errorMessage().toStdString();
            return Handover::refused;
        }
    }
    return Handover::taken;
}

} // namespace spindl::app
