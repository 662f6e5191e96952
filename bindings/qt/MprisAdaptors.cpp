/*
 * Answers the desktop's MPRIS calls by reading the form and the playback watcher, and by working
 * the form's own buttons. Properties are read directly, while commands are queued on the window as
 * input, so they take effect after the D-Bus call has returned and follow the same path as a
 * user's click. Seek() and SetPosition() each work out a frame and meet in moveWithinTrack(),
 * which has the last say on whether to move. OpenUri() and PlayerDiscs::Open() share openDiscs(),
 * which replies to the caller once the opener has given its outcome.
 */
#include "bindings/qt/MprisAdaptors.h"

#include "bindings/media/DiscOpener.h"
#include "bindings/media/DiscTitles.h"
#include "bindings/media/PlaybackWatcher.h"
#include "bindings/qt/QtWindow.h"
#include "platform/CdTime.h"
#include "ui/Form1.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QUrl>

namespace spindl::qt {

MprisRoot::MprisRoot(QObject* object, QtWindow& window) : QDBusAbstractAdaptor(object), window_(window)
{
    // Stops Qt from relaying signals of the parent object through this adaptor.
    setAutoRelaySignals(false);
}

QString MprisRoot::identity() const
{
    return QStringLiteral("SPINDL");
}

QString MprisRoot::desktopEntry() const
{
    return QGuiApplication::desktopFileName();
}

void MprisRoot::Raise()
{
    window_.raiseToFront();
}

void MprisRoot::Quit()
{
    // Closes the window as its close button would, so the window's own close handling applies.
    window_.close();
}

MprisPlayer::MprisPlayer(QObject* object, QtWindow& window, Form1& form, PlaybackWatcher& watched, DiscTitles* titles)
    : QDBusAbstractAdaptor(object),
      window_(window),
      form_(form),
      watched_(watched),
      now_(form, watched),
      titles_(titles)
{
    setAutoRelaySignals(false);
}

QVariantMap MprisPlayer::announcedProperties() const
{
    // Mpris compares this map key by key with the last one it announced, so a property left out
    // here is never announced. Position is left out on purpose of the interface: clients reckon it
    // themselves and learn of jumps through Seeked.
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Shuffle"), shuffle()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

QString MprisPlayer::playbackStatus() const
{
    switch (now_.status()) {
    case NowPlaying::Status::playing: return QStringLiteral("Playing");
    case NowPlaying::Status::paused: return QStringLiteral("Paused");
    case NowPlaying::Status::stopped: break;
    }
    return QStringLiteral("Stopped");
}

QString MprisPlayer::trackId(int number)
{
    // SetPosition() compares a client's id with this same text, so both uses must keep one form:
    // track 7 gives "/org/example/spindl/track/7".
    return QStringLiteral("/org/example/spindl/track/%1").arg(number);
}

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Adds `value` under `key` unless it is empty; a list of one where the key
// holds a list of names.
void addText(QVariantMap& metadata, const char* key, const std::string& value, bool asList = false)
{
    if (value.empty()) return;
    if (asList)
        metadata.insert(QString::fromLatin1(key), QStringList{text(value)});
    else
        metadata.insert(QString::fromLatin1(key), text(value));
}

} // namespace

QVariantMap MprisPlayer::metadata() const
{
    const PlaybackWatcher::Playback& playback = watched_.playback();
    // With no current track the map is empty, without even a track id.
    if (playback.track <= 0) return {};
    const Titles disc = titles_ ? titles_->disc() : Titles{};
    const Titles track = titles_ ? titles_->track(playback.track) : Titles{};
    QVariantMap metadata{
        // One path for each track number, the same on every reading.
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId(playback.track)))},
        {QStringLiteral("xesam:trackNumber"), playback.track},
        {QStringLiteral("xesam:title"),
         track.title.empty() ? QStringLiteral("Track %1").arg(playback.track) : text(track.title)},
    };
    // A track without a performer of its own has the disc's.
    addText(metadata, "xesam:artist", track.performer.empty() ? disc.performer : track.performer, true);
    // The songwriter falls back to the disc's in the same way; album and album artist come from
    // the disc alone.
    addText(metadata, "xesam:composer", track.songwriter.empty() ? disc.songwriter : track.songwriter, true);
    addText(metadata, "xesam:album", disc.title);
    addText(metadata, "xesam:albumArtist", disc.performer, true);
    if (titles_) {
        const std::string cover = titles_->coverPath();
        if (!cover.empty())
            metadata.insert(QStringLiteral("mpris:artUrl"),
                            QUrl::fromLocalFile(text(cover)).toString(QUrl::FullyEncoded));
    }
    // A length not known yet is left out rather than given as zero; once it is known, the changed
    // map is announced.
    if (playback.trackLengthMicroseconds > 0)
        metadata.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(playback.trackLengthMicroseconds));
    return metadata;
}

bool MprisPlayer::shuffle() const
{
    return form_.ShuffleFlag;
}

void MprisPlayer::setShuffle(bool on)
{
    // The flag is tested when the input runs, not when the call comes in, so earlier queued input
    // counts: two requests to turn shuffle on click cmd_shuf once. Turning it off clicks Command5,
    // the button Stop() uses.
    window_.postInput([this, on] {
        if (on && !form_.ShuffleFlag) window_.clickNow(form_.cmd_shuf);
        if (!on && form_.ShuffleFlag) window_.clickNow(form_.Command5);
    });
}

double MprisPlayer::volume() const
{
    return form_.MuteFlag ? 0.0 : 1.0;
}

void MprisPlayer::setVolume(double volume)
{
    // There is only mute or full volume: 0 and below mute, while 0.3 unmutes and then reads back
    // as 1.0.
    const bool mute = volume <= 0;
    window_.postInput([this, mute] {
        // Clicked only when the state differs, so repeating the same volume does nothing.
        if (mute != form_.MuteFlag) window_.clickNow(form_.Command10);
    });
}

qlonglong MprisPlayer::position() const
{
    const auto heard = watched_.askPosition();
    // When the question gets no answer, the position the watcher already has is given instead.
    return heard ? heard->microseconds : watched_.positionMicroseconds();
}

bool MprisPlayer::canGoNext() const
{
    return now_.canGoNext();
}

bool MprisPlayer::canGoPrevious() const
{
    return now_.canGoPrevious();
}

bool MprisPlayer::canPlay() const
{
    return now_.canPlay();
}

bool MprisPlayer::canPause() const
{
    return now_.canPause();
}

bool MprisPlayer::canSeek() const
{
    return now_.canSeek();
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
    // Hands over the buttons of both Pause() and Play() in one call instead of choosing here,
    // where input still queued could change the state first.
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

void MprisPlayer::Seek(qlonglong Offset)
{
    // The position is asked when the input runs, so the offset counts from where the disc is by
    // then. Without an answer nothing moves.
    window_.postInput([this, Offset] {
        const auto heard = watched_.askPosition();
        if (heard)
            moveWithinTrack(heard->track,
                            frameAfterMove(heard->microseconds, Offset, watched_.playback().trackLengthMicroseconds));
    });
}

void MprisPlayer::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    // The path is copied into the lambda because the reference to TrackId need not last until the
    // input runs.
    window_.postInput([this, id = TrackId.path(), Position] {
        // Read when the input runs: if the track has changed since the call, the ids differ and
        // the request is dropped.
        const PlaybackWatcher::Playback& playback = watched_.playback();
        // A position for another track, or outside this one, is ignored.
        if (id != trackId(playback.track) || Position < 0 || Position > playback.trackLengthMicroseconds) return;
        moveWithinTrack(playback.track, frameWithinTrack(Position, playback.trackLengthMicroseconds));
    });
}

void MprisPlayer::moveWithinTrack(int track, std::int64_t frame)
{
    // The track is checked against the watcher once more, since a frame worked out for one track
    // means nothing in another. Command8 must be able to take a click too, so a client can't seek
    // while the window would refuse that button.
    if (!now_.canSeek() || track != watched_.playback().track || !window_.takesClick(form_.Command8)) return;
    form_.seekWithinTrack(track, frame);
    // Tells the time of the frame moved to, not the time asked for: a CD has 75 frames a second,
    // so a position between two frames can't be met exactly.
    emit Seeked(cd::microsecondsOf(frame));
}

void MprisPlayer::OpenUri(const QString& Uri, const QDBusMessage& message)
{
    openDiscs(*this, {Uri.toStdString()}, message);
}

PlayerDiscs::PlayerDiscs(QObject* object, MprisPlayer& player) : QDBusAbstractAdaptor(object), player_(player)
{
    setAutoRelaySignals(false);
}

void PlayerDiscs::Open(const QStringList& Sources, const QDBusMessage& message)
{
    std::vector<std::string> sources;
    for (const QString& source : Sources) sources.push_back(source.toStdString());
    openDiscs(player_, sources, message);
}

// A delayed reply keeps Qt from answering on its own, so each path must lead to `answer`;
// otherwise the caller waits until its call times out.
void openDiscs(MprisPlayer& player, const std::vector<std::string>& sources, const QDBusMessage& message)
{
    // The caller tells the user of a refusal; the player goes on as it was.
    message.setDelayedReply(true);
    // Holds copies of the message and of `tell`, so it can still be called after this function has
    // returned.
    const auto answer = [message, tell = player.tell](const DiscOpener::Outcome& outcome) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // A refusal goes back to the caller as an error reply and `tell` is not called; only an
        // accepted disc is told to the user here.
        if (!outcome.taken) {
            bus.send(message.createErrorReply(QDBusError::InvalidArgs, text(outcome.line)));
            return;
        }
        if (tell) tell(text(outcome.line));
        bus.send(message.createReply());
    };
    // Without an opener the refusal takes the same way as any other, so the caller still gets its
    // reply.
    if (player.opener == nullptr) {
        answer({false, "this player takes no disc images"});
        return;
    }
    player.opener->open(sources, answer);
}

} // namespace spindl::qt
