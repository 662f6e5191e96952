/*
 * Puts the player on the session bus and sends out its property changes. Registration is queued to
 * the event loop, at once for a visible window and otherwise after its first paint, and its
 * outcome in registration_ decides whether changes are sent at all. Watcher replies, button syncs
 * and handled inputs all lead to gatherChange, which queues one announceChanges; that compares the
 * player's properties with announced_ and sends the difference.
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
    : window_(window), watched_(watched), player_(new MprisPlayer(this, window, form, watched, desktop.titles))
{
    player_->opener = desktop.opener;
    player_->tell = [tell = std::move(desktop.tell)](const QString& line) {
        if (tell) {
            tell(line.toStdString());
        } else {
            std::fprintf(stderr, "spindl: %s\n", line.toUtf8().constData());
        }
    };
    // Like the player's, this adaptor is a child of this object: ExportAdaptors finds it there,
    // and QObject deletes it with its parent.
    new MprisRoot(this, window);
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
    // The callback captures this, and the watcher outlives this object. The two connections end by
    // themselves, since this is their context object.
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
        // The filter goes at the first paint, so later paints don't queue another registration.
        window_.removeEventFilter(this);
        // From the event loop, after this paint.
        QMetaObject::invokeMethod(this, &Mpris::registerOnBus, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watchedObject, event);
}

void Mpris::registerOnBus()
{
    // Set first, so that each early return below leaves the state as off the bus.
    registration_ = Registration::offBus;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    const QString path = QString::fromLatin1(objectPath);
    // The object comes before the name: a client that sees the name appear can already call it.
    if (!bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) return;
    if (!bus.registerService(QString::fromLatin1(busName))) {
        bus.unregisterObject(path);
        return;
    }
    // dbus-send without --type=method_call sends a method's name as a signal
    // to the player; it is taken as the call it means.
    const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
    for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"})
        bus.connect(QString(), path, playerInterface, QString::fromLatin1(method), player_,
                    QByteArray::number(QSLOT_CODE) + method + "()"); // as SLOT() writes it
    // The empty service name in these connections accepts the signal from any sender.
    bus.connect(QString(), path, playerInterface, QStringLiteral("Seek"), player_, SLOT(Seek(qlonglong)));
    bus.connect(QString(), path, playerInterface, QStringLiteral("SetPosition"), player_,
                SLOT(SetPosition(QDBusObjectPath, qlonglong)));
    // The values at registration are the baseline; only what differs from them later is announced.
    announced_ = player_->announcedProperties();
    registration_ = Registration::onBus;
}

void Mpris::gatherChange()
{
    // Further triggers before the queued call runs add nothing, as that call reads all the
    // properties afresh.
    if (registration_ != Registration::onBus || announcementDue_) return;
    announcementDue_ = true;
    QMetaObject::invokeMethod(this, &Mpris::announceChanges, Qt::QueuedConnection);
}

void Mpris::announceChanges()
{
    announcementDue_ = false;
    const QVariantMap now = player_->announcedProperties();
    QVariantMap changed;
    for (auto property = now.cbegin(); property != now.cend(); ++property) {
        if (announced_.value(property.key()) != property.value()) changed.insert(property.key(), property.value());
    }
    if (changed.isEmpty()) return;
    announced_ = now;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without a value; it is empty because each changed
    // one carries its value.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace spindl::qt
