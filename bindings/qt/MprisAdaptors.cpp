#include "bindings/qt/MprisAdaptors.h"

#include "bindings/media/PlaybackWatcher.h"
#include "bindings/qt/QtWindow.h"
#include "ui/Form1.h"

namespace spindl::qt {

MprisRoot::MprisRoot(QObject* object, QtWindow& window) : QDBusAbstractAdaptor(object), window_(window)
{
    setAutoRelaySignals(false);
}

QString MprisRoot::identity() const
{
    return QStringLiteral("SPINDL");
}

QString MprisRoot::desktopEntry() const
{
    return QStringLiteral("org.example.spindl");
}

void MprisRoot::Raise()
{
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void MprisRoot::Quit()
{
    window_.close();
}

MprisPlayer::MprisPlayer(QObject* object, QtWindow& window, Form1& form, const PlaybackWatcher& watched)
    : QDBusAbstractAdaptor(object), window_(window), form_(form), watched_(watched)
{
    setAutoRelaySignals(false);
}

QVariantMap MprisPlayer::announcedProperties() const
{
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()}, {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("CanGoNext"), canGoNext()},           {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},               {QStringLiteral("CanPause"), canPause()},
    };
}

QString MprisPlayer::playbackStatus() const
{
    switch (watched_.playback().mode) {
    case PlaybackWatcher::Mode::playing: return QStringLiteral("Playing");
    case PlaybackWatcher::Mode::paused: return QStringLiteral("Paused");
    case PlaybackWatcher::Mode::stopped: break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisPlayer::metadata() const
{
    const PlaybackWatcher::Playback& playback = watched_.playback();
    if (playback.track <= 0) return {};
    QVariantMap metadata{
        // One path for each track number, the same on every reading.
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/example/spindl/track/%1").arg(playback.track)))},
        {QStringLiteral("xesam:trackNumber"), playback.track},
        {QStringLiteral("xesam:title"), QStringLiteral("Track %1").arg(playback.track)},
    };
    if (playback.trackLengthMicroseconds > 0)
        metadata.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(playback.trackLengthMicroseconds));
    return metadata;
}

qlonglong MprisPlayer::position() const
{
    return watched_.positionMicroseconds();
}

namespace {

bool clickable(const CommandButton& button)
{
    return button.enabled() && button.visible();
}

} // namespace

bool MprisPlayer::canGoNext() const
{
    return clickable(form_.Command6);
}

bool MprisPlayer::canGoPrevious() const
{
    return clickable(form_.Command7);
}

bool MprisPlayer::canPlay() const
{
    return clickable(form_.Command1);
}

bool MprisPlayer::canPause() const
{
    return clickable(form_.Command2);
}

void MprisPlayer::Next()
{
    window_.queueKeyboardClick(form_.Command6);
}

void MprisPlayer::Previous()
{
    window_.queueKeyboardClick(form_.Command7);
}

void MprisPlayer::Pause()
{
    window_.queueKeyboardClick(form_.Command2);
}

void MprisPlayer::PlayPause()
{
    window_.queueKeyboardClick(form_.Command2, &form_.Command1);
}

void MprisPlayer::Stop()
{
    window_.queueKeyboardClick(form_.Command5);
}

void MprisPlayer::Play()
{
    window_.queueKeyboardClick(form_.Command1);
}

void MprisPlayer::Seek(qlonglong) {}

void MprisPlayer::SetPosition(const QDBusObjectPath&, qlonglong) {}

void MprisPlayer::OpenUri(const QString&) {}

} // namespace spindl::qt
