#pragma once

#include <QDBusMessage>
#include <QObject>

#include <QVariantMap>
#include <functional>
#include <string>

namespace spindl {
class DiscTitles;
class Form1;
class PlaybackWatcher;
class DiscOpener;
} // namespace spindl

namespace spindl::qt {

class MprisPlayer;
class QtWindow;

// Media keys and the desktop's player controls: the player on the session
// bus as an MPRIS 2 media player, bus name "org.mpris.MediaPlayer2.spindl",
// object "/org/mpris/MediaPlayer2" (MprisAdaptors.h has the interfaces).
//
// It connects to the bus from the event loop once the window has been
// painted for the first time (or has been shown already), so the window
// shows as fast as without it. With no session bus, or the name already
// taken, it stays off the bus and says nothing; the player runs as before.
//
// On the bus, a change of PlaybackStatus, Metadata, Shuffle, Volume,
// CanGoNext, CanGoPrevious, CanPlay, CanPause or CanSeek is announced with
// one PropertiesChanged signal carrying every such property whose value
// differs from the last one announced. Changes are looked for after each
// command or status reply that changed what plays, each change of a button,
// each input the window handled and each titlesChanged(); they are gathered
// until the window's thread returns to its event loop (or to a wait that
// lets events through), so a click's effects, or the track and its length
// read in one status refresh, come in one signal. Before it announces, it
// asks the drive for the length of a track that a command moved to.
//
// The player's methods are also taken when they come as signals sent to the
// player, as dbus-send sends them without --type=method_call.
//
// A disc image or drive given through OpenUri (or a disc set through the
// player's own org.example.spindl.Discs.Open) goes to the disc opener; the
// line it gives is shown as a desktop notification and on standard error.
class Mpris final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* busName = "org.mpris.MediaPlayer2.spindl";
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";
    static constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
    // The player's own interface on the same object (PlayerDiscs).
    static constexpr const char* discsInterface = "org.example.spindl.Discs";

    enum class Registration { waiting, onBus, offBus };

    // What the desktop reads of the disc and what plays what it hands
    // over; either may be null (no titles, nothing taken). Both outlive the
    // object. `tell` tells the user one line (what plays now); empty:
    // standard error alone.
    struct Desktop {
        DiscTitles* titles = nullptr;
        DiscOpener* opener = nullptr;
        std::function<void(const std::string& line)> tell;
    };

    // `window`, `form` and `watched` (the service `form` sends its commands
    // through) must outlive this object; it replaces `watched`'s onChange.
    Mpris(QtWindow& window, Form1& form, PlaybackWatcher& watched, Desktop desktop);
    Mpris(QtWindow& window, Form1& form, PlaybackWatcher& watched) : Mpris(window, form, watched, Desktop()) {}
    ~Mpris() override;

    Registration registration() const { return registration_; }

    // The disc's titles or cover changed (a lookup came back, the user
    // named the disc): announced as any other change.
    void titlesChanged() { gatherChange(); }

protected:
    bool eventFilter(QObject* watchedObject, QEvent* event) override;

private slots:
    void takeSignalAsCall(const QDBusMessage& signal);

private:
    void registerOnBus();
    void gatherChange();
    void announceChanges();

    QtWindow& window_;
    PlaybackWatcher& watched_;
    MprisPlayer* player_;
    Registration registration_ = Registration::waiting;
    QVariantMap announced_;
    bool announcementDue_ = false;
};

} // namespace spindl::qt
