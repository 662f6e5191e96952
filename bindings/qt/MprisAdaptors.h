#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace spindl {
class Form1;
class PlaybackWatcher;
} // namespace spindl

namespace spindl::qt {

class QtWindow;

// The two MPRIS 2 interfaces of the player's object on the session bus.
// Qt exports their properties and slots under these names; a change of a
// property is announced by Mpris, not here.

// org.mpris.MediaPlayer2: who the player is, raising and quitting it.
class MprisRoot final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // `object` is the exported object the adaptor belongs to.
    MprisRoot(QObject* object, QtWindow& window);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    // Shows the window in front and gives it the focus.
    void Raise();
    // Closes the window as its close button does.
    void Quit();

private:
    QtWindow& window_;
};

// org.mpris.MediaPlayer2.Player: the transport buttons and what the drive
// last reported. Each method is the click of its button, queued as the
// window's input: Play is Command1, Pause Command2, Stop Command5, Next
// Command6, Previous Command7, and PlayPause the pause click, or the play
// click when pause takes none. A method on a button that takes no click
// does nothing.
class MprisPlayer final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    MprisPlayer(QObject* object, QtWindow& window, Form1& form, const PlaybackWatcher& watched);

    // The properties whose changes are announced, by name.
    QVariantMap announcedProperties() const;

    QString playbackStatus() const;
    // The drive plays at its one speed and its one loudness; writes are
    // ignored.
    double rate() const { return 1.0; }
    void setRate(double) {}
    double volume() const { return 1.0; }
    void setVolume(double) {}
    QVariantMap metadata() const;
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const { return false; }
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // The player cannot seek or open anything: these do nothing.
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

private:
    QtWindow& window_;
    Form1& form_;
    const PlaybackWatcher& watched_;
};

} // namespace spindl::qt
