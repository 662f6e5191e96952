/*
 * Lines pass from notify(), on the caller's thread, to send() on the object's own, which is where
 * the markup state, the waiting lines and the last id change. The first line sent with a bus
 * connected asks for the server's capabilities and waits; the answer settles the state and sends
 * the waiting lines in order. Each valid reply to a notification brings the id that later ones
 * replace.
 */
#include "bindings/qt/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace spindl::qt {

DesktopNotifier::DesktopNotifier(QString applicationName, QString icon)
    : applicationName_(std::move(applicationName)),
      icon_(std::move(icon))
{
}

void DesktopNotifier::notify(const std::string& line)
{
    const QString text = QString::fromStdString(line);
    // Queued even on the object's own thread, so send() does not run inside the caller; the text
    // is captured by value because `line` may be gone by then.
    QMetaObject::invokeMethod(
        this, [this, text] { send(text); }, Qt::QueuedConnection);
}

void DesktopNotifier::askForMarkup()
{
    markup_ = Markup::asking;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(service), QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<QStringList> reply = *done;
        done->deleteLater();
        markup_ =
            reply.isValid() && !reply.value().contains(QStringLiteral("body-markup")) ? Markup::plain : Markup::escaped;
        // The state must be settled before this, or send() would put each line back to wait.
        for (const QString& line : std::exchange(waiting_, {})) send(line);
    });
}

void DesktopNotifier::send(const QString& line)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // The state is asking after this call, so the line that prompted the question waits below too.
    if (markup_ == Markup::unknown) askForMarkup();
    if (markup_ == Markup::asking) {
        waiting_.push_back(line);
        return;
    }
    const QString body = markup_ == Markup::escaped ? line.toHtmlEscaped() : line;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(service), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    call << applicationName_ << shown_ << icon_ << applicationName_ << body << QStringList() << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<std::uint32_t> reply = *done;
        // An error reply keeps the earlier id.
        if (reply.isValid()) shown_ = reply.value();
        done->deleteLater();
    });
}

} // namespace spindl::qt
