#pragma once

#include "bindings/media/NowPlaying.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace spindl {
class CommandButton;
class DiscTitles;
class Form1;
class PlaybackWatcher;
class DiscOpener;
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

    // What the Player's OpenUri takes: file URIs of disc images (CUE
    // sheets, sound files, folders) and of CD drives, and the cdda:// URIs
    // of audio CDs.
    static QStringList uriSchemes() { return {QStringLiteral("file"), QStringLiteral("cdda")}; }
    static QStringList mimeTypes()
    {
        return {QStringLiteral("application/x-cue"), QStringLiteral("audio/flac"),     QStringLiteral("audio/x-flac"),
                QStringLiteral("audio/x-wav"),       QStringLiteral("audio/wav"),      QStringLiteral("audio/x-aiff"),
                QStringLiteral("audio/mpeg"),        QStringLiteral("inode/directory")};
    }

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList supportedUriSchemes() const { return uriSchemes(); }
    QStringList supportedMimeTypes() const { return mimeTypes(); }

public slots:
    // Shows the window in front and gives it the focus.
    void Raise();
    // Closes the window as its close button does.
    void Quit();

private:
    QtWindow& window_;
};

// org.mpris.MediaPlayer2.Player: the transport buttons and what the drive
// reports. Each method is the click of its button, queued as the window's
// input whether or not the caller waits for a reply: Play is Command1,
// Pause Command2, Stop Command5, Next Command6, Previous Command7, and
// PlayPause the pause click, or the play click when pause takes none. A
// method on a button that takes no click does nothing.
//
// PlaybackStatus and the Can* properties are NowPlaying's: they follow each
// click and command of the window, not only the status refresh.
//
// Seek and SetPosition move within the current track as the window's
// searches do (stop, seek, the play action), never before its start nor
// past its last second, however far they are asked to go, and tell the new
// place with Seeked. A SetPosition for another track, before the start or
// past the track's length is ignored. Position asks the drive at each
// reading. Shuffle is the shuffle button's mode: setting it clicks that
// button, clearing it clicks stop, which ends every mode. Volume is 1 or 0
// as the mute button has it; a write toward 0 or back clicks that button.
// There is no LoopStatus: the repeat is of a stretch, not a track or a list.
class MprisPlayer final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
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
    // `titles` may be null: then a track is "Track N".
    MprisPlayer(QObject* object, QtWindow& window, Form1& form, PlaybackWatcher& watched, DiscTitles* titles);

    // The properties whose changes are announced, by name.
    QVariantMap announcedProperties() const;

    QString playbackStatus() const;
    // The drive plays at its one speed; writes are ignored.
    double rate() const { return 1.0; }
    void setRate(double) {}
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

    // The object path of track `number`'s id.
    static QString trackId(int number);

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    // A file URI of a disc image or a CD drive: the disc opener plays it,
    // and the call is answered once it has (openDiscs).
    void OpenUri(const QString& Uri, const QDBusMessage& message);

signals:
    void Seeked(qlonglong Position);

private:
    // Moves to `frame` within the playing track `track`; from the queued
    // input.
    void moveWithinTrack(int track, std::int64_t frame);

    QtWindow& window_;
    Form1& form_;
    PlaybackWatcher& watched_;
    NowPlaying now_;
    DiscTitles* titles_;

public:
    // What plays what the desktop hands over (null: nothing is taken), and
    // how a line reaches the user.
    DiscOpener* opener = nullptr;
    std::function<void(const QString& line)> tell;
};

// org.example.spindl.Discs, the player's own: Open takes a disc set at once
// (another start of the player hands its sources over with it), where
// OpenUri takes one URI.
class PlayerDiscs final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.spindl.Discs")

public:
    PlayerDiscs(QObject* object, MprisPlayer& player);

public slots:
    // File URIs or absolute paths, as DiscOpener::open takes them.
    void Open(const QStringList& Sources, const QDBusMessage& message);

private:
    MprisPlayer& player_;
};

// Hands `sources` to `player`'s disc opener and answers `message` once it
// is done: an empty reply when it took them, with the line it gives told
// through the player's `tell`; else an error reply whose message is the one
// line (also without an opener). The player goes on meanwhile.
void openDiscs(MprisPlayer& player, const std::vector<std::string>& sources, const QDBusMessage& message);

} // namespace spindl::qt
