/*
 * Puts the player on the session bus and tells the desktop when its state changes. Registration
 * waits for the window's first paint, or for the next turn of the event loop if the window is
 * visible already. From then on playback changes, button changes and handled input all lead to
 * gatherChange(), which queues one announceChanges(); that compares the player's properties with
 * the last ones announced and sends the difference. Calls that arrive as signals are matched
 * against a table and passed to the same player methods.
 */
#include "bindings/qt/Mpris.h"

#include "bindings/media/PlaybackWatcher.h"
#include "bindings/qt/MprisAdaptors.h"
#include "bindings/qt/QtWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEvent>

#include <cstdio>

namespace spindl::qt {

Mpris::Mpris(QtWindow& window, Form1& form, PlaybackWatcher& watched, Desktop desktop)
    : window_(window),
      watched_(watched),
      player_(new MprisPlayer(this, window, form, watched, desktop.titles))
{
    player_->opener = desktop.opener;
    player_->tell = [tell = std::move(desktop.tell)](const QString& line) {
        if (tell) {
            tell(line.toStdString());
        } else {
            std::fprintf(stderr, "spindl: %s\n", line.toUtf8().constData());
        }
    };
    // Qt finds adaptors among the children of the registered object, so this one and the next need
    // no pointer kept: the parent owns them. They must exist before registerOnBus() exports them.
    new MprisRoot(this, window);
    new PlayerDiscs(this, *player_);
    watched_.onChange = [this](const PlaybackWatcher::Playback&) { gatherChange(); };
    connect(&window_, &QtWindow::buttonSynced, this, [this] { gatherChange(); });
    connect(&window_, &QtWindow::inputHandled, this, [this] { gatherChange(); });
    if (window_.isVisible())
        QMetaObject::invokeMethod(this, &Mpris::registerOnBus, Qt::QueuedConnection);
    else
        window_.installEventFilter(this);
}

Mpris::~Mpris()
{
    // The callback holds `this`, and the watcher outlives this object.
    watched_.onChange = nullptr;
    if (registration_ == Registration::onBus) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(QString::fromLatin1(busName));
        bus.unregisterObject(QString::fromLatin1(objectPath));
    }
}

bool Mpris::eventFilter(QObject* watchedObject, QEvent* event)
{
    if (watchedObject == &window_ && event->type() == QEvent::Paint) {
        // One paint is enough: with the filter gone, registerOnBus() is queued only once.
        window_.removeEventFilter(this);
        // From the event loop, after this paint.
        QMetaObject::invokeMethod(this, &Mpris::registerOnBus, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watchedObject, event);
}

void Mpris::registerOnBus()
{
    // Set first, so that each early return below leaves the player off the bus; only the last step
    // sets onBus.
    registration_ = Registration::offBus;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    const QString path = QString::fromLatin1(objectPath);
    // The object comes before the name, so a client that sees the name appear finds the object
    // already there. If the name can't be had, the object is taken back.
    if (!bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) return;
    if (!bus.registerService(QString::fromLatin1(busName))) {
        bus.unregisterObject(path);
        return;
    }
    // Signals of the player's interface sent to the player's object are
    // filtered for the methods they name (takeSignalAsCall).
    bus.connect(QString(), path, QString::fromLatin1(playerInterface), QString(), this,
                SLOT(takeSignalAsCall(QDBusMessage)));
    // The starting point for comparison: the first announcement carries only what changed after
    // registration.
    announced_ = player_->announcedProperties();
    registration_ = Registration::onBus;
}

void Mpris::takeSignalAsCall(const QDBusMessage& signal)
{
    // dbus-send without --type=method_call sends a method call as a signal
    // of the same name and arguments; the player takes it as that call. Any
    // other signal, the player's own Seeked among them, is passed over.
    using Arguments = QList<QVariant>;
    struct Method {
        const char* name;
        const char* signature;
        void (*call)(MprisPlayer& player, const Arguments& arguments);
    };
    // In D-Bus signatures "x" is a 64-bit integer and "o" an object path. A call is made only when
    // name and signature both match, which is why the lambdas may read a[0] and a[1] without
    // checking the count.
    static constexpr Method methods[] = {
        {"Play", "", [](MprisPlayer& player, const Arguments&) { player.Play(); }},
        {"Pause", "", [](MprisPlayer& player, const Arguments&) { player.Pause(); }},
        {"PlayPause", "", [](MprisPlayer& player, const Arguments&) { player.PlayPause(); }},
        {"Stop", "", [](MprisPlayer& player, const Arguments&) { player.Stop(); }},
        {"Next", "", [](MprisPlayer& player, const Arguments&) { player.Next(); }},
        {"Previous", "", [](MprisPlayer& player, const Arguments&) { player.Previous(); }},
        {"Seek", "x", [](MprisPlayer& player, const Arguments& a) { player.Seek(a[0].toLongLong()); }},
        {"SetPosition", "ox",
         [](MprisPlayer& player, const Arguments& a) {
             player.SetPosition(a[0].value<QDBusObjectPath>(), a[1].toLongLong());
         }},
    };
    for (const Method& method : methods) {
        if (signal.member() == QLatin1String(method.name) && signal.signature() == QLatin1String(method.signature)) {
            method.call(*player_, signal.arguments());
            return;
        }
    }
}

void Mpris::gatherChange()
{
    // Changes before registration need no signal, as registerOnBus() reads the state afresh. While
    // an announcement is queued, further changes add nothing: a click that sets off three of them
    // still queues one call.
    if (registration_ != Registration::onBus || announcementDue_) return;
    announcementDue_ = true;
    QMetaObject::invokeMethod(this, &Mpris::announceChanges, Qt::QueuedConnection);
}

void Mpris::announceChanges()
{
    // Cleared before the work, so a change that comes up during it, from asking for the length for
    // example, queues another announcement instead of being lost.
    announcementDue_ = false;
    // A command that moved to another track leaves its length to be asked.
    watched_.askTrackLength();
    const QVariantMap now = player_->announcedProperties();
    QVariantMap changed;
    for (auto property = now.cbegin(); property != now.cend(); ++property) {
        // After a pause, PlaybackStatus goes from "Playing" to "Paused" and is put in; Volume,
        // still 1.0, is left out.
        if (announced_.value(property.key()) != property.value()) changed.insert(property.key(), property.value());
    }
    if (changed.isEmpty()) return;
    announced_ = now;
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without a value given; it is empty because each
    // change is sent with its value.
    signal << QString::fromLatin1(playerInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace spindl::qt
