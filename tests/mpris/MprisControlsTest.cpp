// What the desktop's controls do to the player: every method with and
// without a reply, seeking, shuffle and volume through their buttons, the
// Can* properties as they change, the titles and the sheets it is handed.
#include "MprisFixture.h"

#include "bindings/qt/MprisAdaptors.h"

#include <QDBusConnectionInterface>
#include <QProcess>

#include <limits>
#include <set>

namespace spindl::qt::test {
namespace {

// Adds the Seeked signal to what the base fixture already listens for. Both kinds of signal land
// in the one `announcements` object, positions in `seeked` and property changes in `received`, and
// each list is cleared on its own.
class MprisControls : public MprisOnTheBus {
public:
    void SetUp() override
    {
        // The base has to run first: it starts the player, waits until it is on the bus and
        // empties the announcements of start-up.
        MprisOnTheBus::SetUp();
        // The connection is made by signature text, so the SLOT string has to match the slot's
        // declaration exactly; a mismatch shows only here, as a false result.
        ASSERT_TRUE(client.connect(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                                   QString::fromLatin1(player), QStringLiteral("Seeked"), &announcements,
                                   SLOT(seekedTo(qlonglong))));
    }

    // Microseconds, read over the bus anew at each call, so two reads in a row may differ while
    // the drive plays. A failed read gives 0, as an invalid QVariant converts to 0.
    qlonglong position() { return property(player, "Position").toLongLong(); }

    // Plays track 1 and waits until its length has been read, so it can seek.
    void playTrackOne()
    {
        call(player, "Play");
        ASSERT_TRUE(waitFor([&] { return property(player, "CanSeek") == QVariant(true); }));
        ASSERT_EQ(drive.mode(), "playing");
    }
};

// How a caller sends: waiting for the reply, or not (the no-reply flag set),
// from this process or as dbus-send without --print-reply does, which ends
// before the player has read the call; and as dbus-send does without
// --type=method_call, which sends the method's name as a signal.
enum class Caller { waitsForTheReply, sendsWithoutReply, dbusSendWithoutReply, dbusSendAsASignal };

// The parameter decides how invoke() sends, so the one test body below runs once for each Caller.
class EveryMethod : public MprisControls, public testing::WithParamInterface<Caller> {
public:
    void invoke(const char* method, const QVariantList& arguments = {})
    {
        // Only the first way has a reply to check. The others return before the player need have
        // acted, so a test has to wait for the effect of each invoke() and not read the state
        // straight after it.
        switch (GetParam()) {
        case Caller::waitsForTheReply: {
            const QDBusMessage reply = call(player, method, arguments);
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method << ": " << reply.errorMessage().toStdString();
            break;
        }
        case Caller::sendsWithoutReply: callWithoutReply(player, method, arguments); break;
        case Caller::dbusSendWithoutReply: dbusSend(method, arguments, true); break;
        case Caller::dbusSendAsASignal: dbusSend(method, arguments, false); break;
        }
    }

    static void dbusSend(const char* method, const QVariantList& arguments, bool asMethodCall)
    {
        // Builds the command line in the order dbus-send expects: options, object path, then
        // interface and member joined by a dot, such as org.mpris.MediaPlayer2.Player.Play. The
        // destination is given for the signal as well, which sends it to the player alone and not
        // to whoever subscribes.
        QStringList words{QStringLiteral("--session"),
                          asMethodCall ? QStringLiteral("--type=method_call") : QStringLiteral("--type=signal"),
                          QStringLiteral("--dest=%1").arg(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                          QStringLiteral("%1.%2").arg(QString::fromLatin1(player), QString::fromLatin1(method))};
        // dbus-send wants each argument as type:value. A seek by 60 seconds becomes int64:60000000
        // and a track id becomes objpath: and its path. Whatever is not an object path is sent as
        // an int64, so a method with a string or a boolean argument needs a branch of its own
        // here.
        for (const QVariant& argument : arguments) {
            if (argument.metaType() == QMetaType::fromType<QDBusObjectPath>())
                words << QStringLiteral("objpath:") + argument.value<QDBusObjectPath>().path();
            else
                words << QStringLiteral("int64:%1").arg(argument.toLongLong());
        }
        // Blocks this thread until dbus-send has ended. A program that can't be started or crashes
        // gives a negative value, so 0 also shows that the tool is installed and ran.
        EXPECT_EQ(QProcess::execute(QStringLiteral("dbus-send"), words), 0) << method;
    }
};

TEST_P(EveryMethod, RunsWhetherOrNotTheCallerWaitsForTheReply)
{
    // Polls the drive itself and not a bus property, so it shows that the command got through to
    // the disc, whichever way it was sent.
    const auto expectMode = [&](const char* method, const char* mode) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(waitFor([&] { return drive.mode() == mode; })) << "drive " << drive.mode();
    };
    invoke("Play");
    expectMode("Play", "playing");
    invoke("Pause");
    expectMode("Pause", "paused");
    EXPECT_EQ(diskStatus(), QStringLiteral("Disk Status: Paused"));
    invoke("PlayPause");
    expectMode("PlayPause", "playing");
    // The mode turns to playing before the track's length need be known, and seeking depends on
    // that length, so the mode alone is not enough to wait for.
    ASSERT_TRUE(waitFor([&] { return property(player, "CanSeek") == QVariant(true); }));

    // Seek is relative. Some play has already gone by, so the landing place is 60 s or a little
    // more and only a lower bound can be checked. The cast to qlonglong matters: std::int64_t may
    // be a plain long, while qlonglong is the type QtDBus sends as an int64.
    invoke("Seek", {qlonglong(60 * second)});
    ASSERT_TRUE(waitFor([&] { return announcements.seeked.size() == 1; }));
    EXPECT_GE(announcements.seeked[0], 60 * second);
    EXPECT_GE(position(), 60 * second);

    // SetPosition is absolute, so the announced place is exactly 30 s. The position was at least
    // 60 s before, so reading less than 50 s proves the jump back, with 20 s left for play going
    // on meanwhile.
    invoke("SetPosition", {QVariant::fromValue(QDBusObjectPath(MprisPlayer::trackId(1))), qlonglong(30 * second)});
    // The list is not cleared in between: the count goes from 1 to 2, one Seeked signal for each
    // of the two calls.
    ASSERT_TRUE(waitFor([&] { return announcements.seeked.size() == 2; }));
    EXPECT_EQ(announcements.seeked[1], 30 * second);
    EXPECT_GE(position(), 30 * second);
    EXPECT_LT(position(), 50 * second);
    expectMode("SetPosition", "playing");

    invoke("Next");
    EXPECT_TRUE(waitFor([&] { return drive.currentTrack() == 2; }));
    invoke("Previous");
    EXPECT_TRUE(waitFor([&] { return drive.currentTrack() == 1; }));
    invoke("Stop");
    expectMode("Stop", "stopped");
    EXPECT_TRUE(waitFor([&] { return diskStatus() == QStringLiteral("Disk Status: Stopped"); }));
}

// The names become part of the test names, so they have to differ from each other and hold only
// letters and digits or underscores.
INSTANTIATE_TEST_SUITE_P(ReplyExpectedOrNot, EveryMethod,
                         testing::Values(Caller::waitsForTheReply, Caller::sendsWithoutReply,
                                         Caller::dbusSendWithoutReply, Caller::dbusSendAsASignal),
                         [](const testing::TestParamInfo<Caller>& info) {
                             switch (info.param) {
                             case Caller::waitsForTheReply: return "WithAReply";
                             case Caller::sendsWithoutReply: return "WithoutAReply";
                             case Caller::dbusSendWithoutReply: return "FromDbusSendWithoutAReply";
                             case Caller::dbusSendAsASignal: return "FromDbusSendAsASignal";
                             }
                             return "";
                         });

// Seeking stays within the track, as the window's searches do, however far
// it is asked to go; a position for another track or outside this one is
// ignored.
TEST_F(MprisControls, SeekingStaysWithinTheTrack)
{
    // The two ends of the 64-bit range. Adding the largest offset to a position above 0 would
    // overflow, so these cases check that the sum is bounded and does not wrap round to the wrong
    // end of the track.
    constexpr qlonglong most = std::numeric_limits<qlonglong>::max();
    constexpr qlonglong least = std::numeric_limits<qlonglong>::min();
    playTrackOne();
    const QVariant trackOne = QVariant::fromValue(QDBusObjectPath(MprisPlayer::trackId(1)));
    const QVariant trackTwo = QVariant::fromValue(QDBusObjectPath(MprisPlayer::trackId(2)));

    // One call and the single Seeked position it should lead to.
    struct Case {
        const char* what;
        const char* method;
        QVariantList arguments;
        qlonglong seekedTo; // -1: ignored
    };
    // The cases share one running play, so each starts where the one before left it. Track 1 is
    // 3:00 long, or 180 s, so its last second starts at 179 s; after such a case the next has to
    // come within about a second, before track 2 begins. The frame case is 10 of a second's 75
    // frames: 10'000'000 / 75 is 133'333 in whole numbers, so 61'133'333 is expected back
    // unrounded.
    const std::vector<Case> cases{
        {"far past the end: the last second of 3:00", "Seek", {qlonglong(1000 * second)}, 179 * second},
        {"far before the start: the start", "Seek", {qlonglong(-1000 * second)}, 0},
        {"the largest offset: the last second", "Seek", {qlonglong(most)}, 179 * second},
        {"the least offset: the start", "Seek", {qlonglong(least)}, 0},
        {"the largest place: ignored", "SetPosition", {trackOne, qlonglong(most)}, -1},
        {"the least place: ignored", "SetPosition", {trackOne, qlonglong(least)}, -1},
        {"a frame's time is kept",
         "SetPosition",
         {trackOne, qlonglong(61 * second + 10 * second / 75)},
         61 * second + 10 * second / 75},
        {"another track's id", "SetPosition", {trackTwo, qlonglong(10 * second)}, -1},
        {"past the track's length", "SetPosition", {trackOne, qlonglong(181 * second)}, -1},
        {"before the start", "SetPosition", {trackOne, qlonglong(-1)}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        announcements.seeked.clear();
        call(player, c.method, c.arguments);
        // A call queued after it is answered after it has run.
        call(player, "Play");
        // The reply to Play came after the case's call had run, and a signal sent before that
        // reply has been delivered by then. An empty list therefore means that no Seeked was sent,
        // not that it is late.
        if (c.seekedTo < 0) {
            EXPECT_TRUE(announcements.seeked.empty());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !announcements.seeked.empty(); }));
        // Comparing the whole list also catches a second Seeked for the same call. The position
        // read next may only be compared from below, as the drive plays on.
        EXPECT_EQ(announcements.seeked, std::vector<qlonglong>{c.seekedTo});
        EXPECT_GE(position(), c.seekedTo);
        EXPECT_EQ(drive.currentTrack(), 1);
        EXPECT_EQ(drive.mode(), "playing");
    }
}

// Each Can* change comes in a PropertiesChanged signal.
TEST_F(MprisControls, EachChangeOfWhatTheControlsCanDoIsAnnounced)
{
    // An action and the property values it has to announce. Other properties may be announced
    // along with them without failing the step.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<const char*, bool>> announced;
    };
    // The order matters, since each step starts from the state the last one left. On the disc of
    // three tracks the two Next calls lead from 1 to 2 to 3, where CanGoNext turns false, and
    // Previous returns to 2. Pause and stop then take away CanSeek and CanPause one after the
    // other.
    const std::vector<Step> steps{
        {"play", [&] { call(player, "Play"); }, {{"CanPause", true}, {"CanSeek", true}}},
        {"next to track 2", [&] { call(player, "Next"); }, {{"CanGoPrevious", true}}},
        {"next to the last track", [&] { call(player, "Next"); }, {{"CanGoNext", false}}},
        {"previous from it", [&] { call(player, "Previous"); }, {{"CanGoNext", true}}},
        {"pause", [&] { call(player, "Pause"); }, {{"CanSeek", false}}},
        {"stop", [&] { call(player, "Stop"); }, {{"CanPause", false}}},
        {"play closed while stopped", [&] { form.Command1.setEnabled(false); }, {{"CanPlay", false}}},
        {"play open again", [&] { form.Command1.setEnabled(true); }, {{"CanPlay", true}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Without this a value announced in an earlier step could pass for this step's, such as
        // CanGoNext, which turns false and then true again.
        announcements.received.clear();
        step.act();
        for (const auto& [name, value] : step.announced) {
            // While nothing has been announced, lastAnnounced() gives an invalid QVariant, which
            // equals neither true nor false, so a missing signal can't pass for false. Capturing
            // `name` and `value` from a structured binding needs C++20.
            EXPECT_TRUE(waitFor([&] { return lastAnnounced(announcements, name) == QVariant(value); }))
                << name << " never announced as " << value;
            EXPECT_EQ(property(player, name), QVariant(value)) << name;
        }
    }
    EXPECT_TRUE(announcements.of("CanControl").empty()) << "CanControl never changes";
}

TEST_F(MprisControls, ShuffleAndVolumeGoThroughTheirButtons)
{
    EXPECT_EQ(setProperty(player, "Shuffle", true).type(), QDBusMessage::ReplyMessage);
    // The reply alone doesn't show the change was made known, so the signal is awaited before the
    // form's own state is read.
    ASSERT_TRUE(waitFor([&] { return lastAnnounced(announcements, "Shuffle") == QVariant(true); }));
    EXPECT_TRUE(form.ShuffleFlag);
    EXPECT_TRUE(form.lbl_shuf.visible()) << "the shuffle button's own click";
    EXPECT_EQ(property(player, "Shuffle"), QVariant(true));

    setProperty(player, "Shuffle", false);
    ASSERT_TRUE(waitFor([&] { return lastAnnounced(announcements, "Shuffle") == QVariant(false); }));
    EXPECT_FALSE(form.ShuffleFlag);
    EXPECT_FALSE(form.lbl_shuf.visible());

    // The volume is tried during play because the status line names both the mute and the mode
    // beneath it.
    playTrackOne();
    setProperty(player, "Volume", 0.0);
    ASSERT_TRUE(waitFor([&] { return lastAnnounced(announcements, "Volume") == QVariant(0.0); }));
    EXPECT_TRUE(form.MuteFlag);
    EXPECT_EQ(diskStatus(), QStringLiteral("Disk Status: Muted (Playing)"));
    // Any loudness above 0 is the drive's one loudness.
    setProperty(player, "Volume", 0.4);
    // 0.4 was asked for but 1.0 is announced and read back, so a client sees the loudness in force
    // and not the number it sent.
    ASSERT_TRUE(waitFor([&] { return lastAnnounced(announcements, "Volume") == QVariant(1.0); }));
    EXPECT_FALSE(form.MuteFlag);
    EXPECT_EQ(property(player, "Volume"), QVariant(1.0));
}

// During an A-B pass the position read is the one heard, not the point B
// the pass ends at. The passes run inside the repeat button's click, so a
// client thread reads the position meanwhile and then clicks the third time.
TEST_F(MprisControls, PositionFollowsThePlayDuringARepeatPass)
{
    playTrackOne();
    call(player, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath(MprisPlayer::trackId(1))), qlonglong(10 * second)});
    // The first click sets point A near 10 s. Waiting for 12 s before the second leaves a pass of
    // about two seconds or more, long enough for several reads.
    window.postInput([&] { form.cmd_rep.onClick(); });
    ASSERT_TRUE(waitFor([&] { return position() >= 12 * second; }));

    // The copied QDBusConnection stands for the same connection, and the interface object is made
    // on the thread that uses it. Reading starts before the second click, so the first values may
    // come from ordinary play.
    auto reader = std::async(std::launch::async, [&, connection = client] {
        QDBusInterface remote(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                              QString::fromLatin1(player), connection);
        std::vector<qlonglong> read;
        std::vector<QString> statuses;
        // The bound only guards against a hang.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Each turn makes two blocking reads. A drop such as 12.1 s followed by 10.0 s ends the
        // loop, so the last two values hold the step back to A.
        while (std::chrono::steady_clock::now() < giveUp) {
            read.push_back(remote.property("Position").toLongLong());
            statuses.push_back(remote.property("PlaybackStatus").toString());
            // Back from B to A: a pass began again.
            if (read.size() >= 2 && read.back() < read[read.size() - 2]) break;
        }
        // Posted after giving up too: without the third click the passes would go on and the
        // second click's handler would not return.
        window.postInput([&] { form.cmd_rep.onClick(); });
        return std::make_pair(read, statuses);
    });
    // The second click starts the passes; they run until the third.
    window.postInput([&] { form.cmd_rep.onClick(); });
    // Polls and handles events, because the second click and the answers to the reader's calls
    // both need this thread. A plain reader.get() here would leave the reader waiting for replies
    // that can't come.
    ASSERT_TRUE(waitFor([&] { return reader.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const auto [read, statuses] = reader.get();
    ASSERT_GE(read.size(), 2u);
    EXPECT_LT(read.back(), read[read.size() - 2]) << "the position never went back to A";
    // The step back accounts for two different values by itself; a third shows that the position
    // also moved within a pass.
    std::set<qlonglong> distinct(read.begin(), read.end());
    EXPECT_GT(distinct.size(), 2u) << "the position stood still";
    // A is near 10 s, so 9 s leaves a second's slack below. The upper bound is wide, since B
    // depends on how soon the second click was handled.
    for (const qlonglong at : read) {
        EXPECT_GE(at, 9 * second);
        EXPECT_LE(at, 30 * second);
    }
    for (const QString& status : statuses) EXPECT_EQ(status, QStringLiteral("Playing"));
    ASSERT_TRUE(waitFor([&] { return !form.lbl_rep.visible(); }));
}

TEST_F(MprisControls, MetadataCarriesTheDiscsTitlesAndCover)
{
    titles.discTitles = {"Live: 1999", "Les Élèves", "Anne Öberg"};
    // Each entry is title, artist, composer, and an empty field falls back on its own. Track 1
    // names only a title, so artist and composer come from the disc; track 2 names both but has no
    // title, so it becomes "Track 2".
    titles.trackTitles = {{"Ça ira", "", ""}, {"", "Guest", "Kid"}};
    titles.cover = "/music/Live: 1999/Cover.JPG";

    struct Case {
        int track;
        QVariantMap expected;
    };
    const std::vector<Case> cases{
        {1,
         {{"xesam:title", "Ça ira"},
          {"xesam:artist", QStringList{"Les Élèves"}},
          {"xesam:composer", QStringList{"Anne Öberg"}},
          {"xesam:trackNumber", 1}}},
        {2,
         {{"xesam:title", "Track 2"},
          {"xesam:artist", QStringList{"Guest"}},
          {"xesam:composer", QStringList{"Kid"}},
          {"xesam:trackNumber", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        if (c.track == 2) {
            call(player, "Next");
            ASSERT_TRUE(waitFor([&] { return watched.playback().track == 2; }));
        }
        const QVariantMap metadata = metadataOf(property(player, "Metadata"));
        for (auto entry = c.expected.cbegin(); entry != c.expected.cend(); ++entry) {
            EXPECT_EQ(metadata.value(entry.key()), entry.value()) << entry.key().toStdString();
            // QVariant may find values of different types equal, such as an int and a 64-bit
            // integer. Clients see the type on the bus, so it is compared as well.
            EXPECT_EQ(metadata.value(entry.key()).metaType(), entry.value().metaType()) << entry.key().toStdString();
        }
        EXPECT_EQ(metadata.value("xesam:album"), QVariant("Live: 1999"));
        EXPECT_EQ(metadata.value("xesam:albumArtist"), QVariant(QStringList{"Les Élèves"}));
        // The space is escaped as %20 while the colon and the slashes stay as they are.
        EXPECT_EQ(metadata.value("mpris:artUrl"), QVariant("file:///music/Live:%201999/Cover.JPG"));
        EXPECT_EQ(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(), MprisPlayer::trackId(c.track));
    }

    // Without titles: "Track N" and nothing else named.
    titles = SetTitles();
    // Still on track 2, with the new titles read at this request. A field without a value has to
    // be left out of the map, not sent empty.
    const QVariantMap bare = metadataOf(property(player, "Metadata"));
    EXPECT_EQ(bare.value("xesam:title"), QVariant("Track 2"));
    for (const char* absent : {"xesam:artist", "xesam:album", "xesam:albumArtist", "mpris:artUrl"})
        EXPECT_FALSE(bare.contains(absent)) << absent;
}

// What is handed over goes to the opener as it came, one URI through
// OpenUri, a set through the player's own Open; the call is answered once
// the opener is done: a plain reply, with the line it gives told on the
// desktop, or the refusal as the error.
TEST_F(MprisControls, WhatIsHandedOverGoesToTheOpenerAndIsAnsweredWhenItIsDone)
{
    // The client takes the desktop's part here by owning the notification service's name. That
    // fails if another program on the session bus already holds it, so the test needs a bus
    // without a notification daemon.
    NotificationService notifications;
    ASSERT_TRUE(client.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(client.registerService(QStringLiteral("org.freedesktop.Notifications")));

    struct Case {
        const char* what;
        const char* interface;
        const char* method;
        QVariant argument;
        std::vector<std::string> opened;
        DiscOpener::Outcome outcome;
    };
    // The URIs are expected back with their escapes untouched. In the first outcome the lone byte
    // \xe9 is not valid UTF-8, so QString::fromStdString puts a replacement character there, and
    // the notification has to carry the same.
    const std::vector<Case> cases{
        {"one URI",
         player,
         "OpenUri",
         QStringLiteral("file:///music/caf%E9%20b.cue"),
         {"file:///music/caf%E9%20b.cue"},
         {true, "playing '/music/caf\xe9 b.cue'"}},
        {"refused",
         player,
         "OpenUri",
         QStringLiteral("file:///music/48k.cue"),
         {"file:///music/48k.cue"},
         {false, "/music/48k.cue:3: 48000 Hz is not a CD's 44100 Hz"}},
        {"a set",
         Mpris::discsInterface,
         "Open",
         QStringList{"file:///m/a.cue", "/m/b/"},
         {"file:///m/a.cue", "/m/b/"},
         {true, "playing '/m/a.cue' and 1 more behind the door"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opener.outcome = c.outcome;
        opener.opened.clear();
        // Keeps the opener from answering inside open(), which gives the test a moment when the
        // sources have arrived but the caller must still be waiting.
        opener.holdAnswer = true;
        notifications.bodies.clear();
        // Called from a thread of its own, while the window's thread handles events.
        auto reply = std::async(std::launch::async, [&c, connection = client] {
            QDBusInterface remote(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                                  QString::fromLatin1(c.interface), connection);
            return remote.call(QDBus::Block, QString::fromLatin1(c.method), c.argument);
        });
        ASSERT_TRUE(waitFor([&] { return !opener.opened.empty(); }));
        // A list of one list: a set has to reach the opener in a single open() call, not one call
        // for each source.
        EXPECT_EQ(opener.opened, std::vector<std::vector<std::string>>{c.opened});
        EXPECT_EQ(reply.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered before done";
        opener.answer();
        ASSERT_TRUE(waitFor([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        const QDBusMessage answered = reply.get();
        if (c.outcome.taken) {
            EXPECT_EQ(answered.type(), QDBusMessage::ReplyMessage) << answered.errorMessage().toStdString();
            ASSERT_TRUE(waitFor([&] { return !notifications.bodies.empty(); }));
            EXPECT_EQ(notifications.bodies.front(), QString::fromStdString(c.outcome.line).toHtmlEscaped());
        } else {
            EXPECT_EQ(answered.type(), QDBusMessage::ErrorMessage);
            EXPECT_EQ(answered.errorMessage(), QString::fromStdString(c.outcome.line));
            // A round trip to the player gives a stray notification time to arrive before the list
            // is checked for being empty.
            settle();
            EXPECT_TRUE(notifications.bodies.empty()) << "the caller tells the refusal";
        }
    }
}

} // namespace
} // namespace spindl::qt::test
