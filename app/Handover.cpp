/*
 * Offers this start's source to a player already on the session bus and reports how it went.
 * handOver() finds the player by its bus name, builds one request, either Open with the URIs or
 * Raise without, and waits for the reply, whose type and error name decide the result.
 */
#include "app/Handover.h"

#include "app/FileUri.h"
#include "bindings/qt/Mpris.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>

#include <filesystem>
#include <system_error>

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

// In milliseconds; the message for a missing reply below names the same 25 s, so change both
// together.
constexpr int answerTimeoutMs = 25000;

QString uriOf(const std::string& path)
{
    std::error_code failed;
    // The running player may have another working directory, so a relative path would lead it
    // elsewhere.
    const auto absolute = std::filesystem::absolute(path, failed);
    return QString::fromStdString(fileUriOf(failed ? path : absolute.string()));
}

} // namespace

Handover handOver(const SourceChoice* choice, std::string& line)
{
    HandoverConnection connection;
    if (!(*connection).isConnected() || (*connection).interface() == nullptr) return Handover::noPlayer;
    const QString player = QString::fromLatin1(qt::Mpris::busName);
    if (!(*connection).interface()->isServiceRegistered(player).value()) return Handover::noPlayer;

    QStringList uris;
    if (choice != nullptr && choice->kind == SourceChoice::Kind::images)
        for (const std::string& image : choice->images) uris << uriOf(image);
    if (choice != nullptr && choice->kind == SourceChoice::Kind::drive) uris << uriOf(choice->drive);
    const auto call = [&](const char* interface, const char* method) {
        return QDBusMessage::createMethodCall(player, QString::fromLatin1(qt::Mpris::objectPath),
                                              QString::fromLatin1(interface), QString::fromLatin1(method));
    };
    QDBusMessage request =
        uris.isEmpty() ? call(qt::Mpris::rootInterface, "Raise") : call(qt::Mpris::discsInterface, "Open");
    if (!uris.isEmpty()) request << uris;
    const QDBusMessage reply = (*connection).call(request, QDBus::Block, answerTimeoutMs);
    // Anything but an error counts as taken; the content of the reply is not read.
    if (reply.type() != QDBusMessage::ErrorMessage) return Handover::taken;
    // The player went away meanwhile: this one plays.
    if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")) return Handover::noPlayer;
    // No reply in time is a refusal, not noPlayer: the other player may still take the request,
    // and two would then play.
    line = reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply")
               ? "the running player did not answer within 25 s"
               : reply.errorMessage().toStdString();
    return Handover::refused;
}

} // namespace spindl::app
