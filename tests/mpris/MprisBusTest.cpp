// A client on the private session bus drives the player through its media
// controls and reads what the window shows.
#include "MprisFixture.h"

#include <QDBusConnectionInterface>

namespace spindl::qt::test {
namespace {

TEST_F(MprisOnTheBus, ThePropertiesSayWhoThePlayerIsAndWhatItCanDo)
{
    const QVariantMap rootProperties{
        {"CanQuit", true},
        {"CanRaise", true},
        {"HasTrackList", false},
        {"Identity", "SPINDL"},
        {"DesktopEntry", "org.example.spindl"},
        {"SupportedUriSchemes", QStringList{"file", "cdda"}},
        {"SupportedMimeTypes", QStringList{"application/x-cue", "audio/flac", "audio/x-flac", "audio/x-wav",
                                           "audio/wav", "audio/x-aiff", "audio/mpeg", "inode/directory"}},
    };
    QVariantMap readRoot = allProperties(root);
    // String lists come back as lists of strings.
    for (const char* list : {"SupportedUriSchemes", "SupportedMimeTypes"})
        readRoot[list] = readRoot[list].toStringList();
    EXPECT_EQ(readRoot, rootProperties);

    // Stopped on track 1 after start-up: play and next are open; pause,
    // previous and seeking are not. No LoopStatus: the player cannot loop a
    // track or the disc.
    QVariantMap readPlayer = allProperties(player);
    ASSERT_TRUE(readPlayer.contains("Metadata"));
    readPlayer.remove("Metadata");
    EXPECT_EQ(readPlayer, (QVariantMap{
                              {"PlaybackStatus", "Stopped"},
                              {"Rate", 1.0},
                              {"MinimumRate", 1.0},
                              {"MaximumRate", 1.0},
                              {"Shuffle", false},
                              {"Volume", 1.0},
                              {"Position", qlonglong(0)},
                              {"CanGoNext", true},
                              {"CanGoPrevious", false},
                              {"CanPlay", true},
                              {"CanPause", false},
                              {"CanSeek", false},
                              {"CanControl", true},
                          }));

    // Each property read on its own through the client's introspection.
    for (auto entry = rootProperties.cbegin(); entry != rootProperties.cend(); ++entry)
        EXPECT_TRUE(property(root, entry.key().toLatin1().constData()).isValid()) << entry.key().toStdString();
    EXPECT_EQ(property(player, "CanPause"), QVariant(false));

    // The drive plays at one speed: writing the rate changes nothing.
    const QDBusMessage set = setProperty(player, "Rate", 0.5);
    EXPECT_NE(set.type(), QDBusMessage::ErrorMessage) << set.errorMessage().toStdString();
    EXPECT_EQ(property(player, "Rate"), QVariant(1.0));
    EXPECT_TRUE(announcements.received.empty()) << "nothing changed, nothing announced";
}

// Play, next, previous, pause, play-pause and stop from the client, each
// the click of its button; the status read back matches the window's
// status line, and every change is announced once.
TEST_F(MprisOnTheBus, AClientPlaysPausesSkipsAndStopsThePlayer)
{
    // Start-up left the drive at track 1, which the refreshes have read.
    QVariantMap metadata = metadataOf(property(player, "Metadata"));
    EXPECT_EQ(metadata.value("xesam:trackNumber"), QVariant(1));
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 180 * second);
    const QString firstTrack = metadata.value("mpris:trackid").value<QDBusObjectPath>().path();
    EXPECT_FALSE(firstTrack.isEmpty());

    expectStatusAfter("Play", "Playing");
    EXPECT_EQ(diskStatus(), QStringLiteral("Disk Status: Playing"));
    EXPECT_EQ(drive.mode(), "playing");
    EXPECT_EQ(property(player, "CanPause"), QVariant(true));
    EXPECT_EQ(property(player, "CanPlay"), QVariant(true)) << "a playing player can play";

    // Refreshes that read the same again announce nothing.
    waitForRefreshes(2);
    EXPECT_EQ(announcements.of("PlaybackStatus"), std::vector<QVariant>{"Playing"});
    EXPECT_EQ(announcements.of("CanPause"), std::vector<QVariant>{true});
    EXPECT_EQ(announcements.of("CanPlay"), std::vector<QVariant>{});
    EXPECT_EQ(announcements.of("Metadata").size(), 0u) << "still track 1";
    EXPECT_EQ(metadataOf(property(player, "Metadata")), metadata);
    EXPECT_GT(property(player, "Position").toLongLong(), 0);

    // Next: the track and its length come in one announcement.
    announcements.received.clear();
    call(player, "Next");
    ASSERT_TRUE(waitFor([&] {
        return metadataOf(lastAnnounced(announcements, "Metadata")).value("xesam:trackNumber") == QVariant(2);
    }));
    ASSERT_TRUE(waitFor([&] { return property(player, "PlaybackStatus") == QVariant("Playing"); }));
    EXPECT_EQ(announcements.of("Metadata").size(), 1u);
    metadata = metadataOf(property(player, "Metadata"));
    EXPECT_EQ(metadata.value("xesam:trackNumber"), QVariant(2));
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 150 * second);
    EXPECT_NE(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(), firstTrack);
    EXPECT_EQ(drive.currentTrack(), 2);

    // Previous: back to track 1, under the same track id as before.
    call(player, "Previous");
    ASSERT_TRUE(waitFor([&] {
        return metadataOf(lastAnnounced(announcements, "Metadata")).value("xesam:trackNumber") == QVariant(1);
    }));
    EXPECT_EQ(metadataOf(property(player, "Metadata")).value("mpris:trackid").value<QDBusObjectPath>().path(),
              firstTrack);
    ASSERT_TRUE(waitFor([&] { return property(player, "PlaybackStatus") == QVariant("Playing"); }));

    announcements.received.clear();
    expectStatusAfter("Pause", "Paused");
    EXPECT_EQ(diskStatus(), QStringLiteral("Disk Status: Paused"));
    EXPECT_EQ(property(player, "CanPause"), QVariant(true)) << "a paused player can pause";
    EXPECT_EQ(property(player, "CanPlay"), QVariant(true));

    // Play-pause plays when pause is closed, and pauses when it is open.
    expectStatusAfter("PlayPause", "Playing");
    EXPECT_EQ(diskStatus(), QStringLiteral("Disk Status: Playing"));
    expectStatusAfter("PlayPause", "Paused");
    EXPECT_EQ(diskStatus(), QStringLiteral("Disk Status: Paused"));

    expectStatusAfter("Stop", "Stopped");
    EXPECT_EQ(diskStatus(), QStringLiteral("Disk Status: Stopped"));
    EXPECT_EQ(drive.mode(), "stopped");

    waitForRefreshes(2);
    EXPECT_EQ(announcements.of("PlaybackStatus"), (std::vector<QVariant>{"Paused", "Playing", "Paused", "Stopped"}));
    EXPECT_EQ(announcements.of("CanPause"), (std::vector<QVariant>{false}));
    EXPECT_EQ(announcements.of("CanPlay"), (std::vector<QVariant>{}));
    for (const Announcements::Signal& signal : announcements.received) {
        EXPECT_EQ(signal.interface, QString::fromLatin1(player));
        EXPECT_FALSE(signal.changed.isEmpty());
        EXPECT_TRUE(signal.invalidated.isEmpty());
    }
}

// With the status refresh an hour away, what the client is told can come
// only from the window's own input: a click on the play button, then Pause
// and Next from the client. After the next the window still says paused
// (Play resumes at the new track), and so does the client; the new track
// comes with its length.
TEST_F(MprisOnTheBus, TheStatusFollowsAClickAndAPauseWithoutARefresh)
{
    form.Timer1.setIntervalMs(3'600'000);
    QTest::mouseClick(window.widgetFor(form.Command1), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return lastAnnounced(announcements, "PlaybackStatus") == QVariant("Playing"); }));
    EXPECT_EQ(drive.mode(), "playing");

    expectStatusAfter("Pause", "Paused");
    call(player, "Next");
    ASSERT_TRUE(waitFor([&] {
        return metadataOf(lastAnnounced(announcements, "Metadata")).value("xesam:trackNumber") == QVariant(2);
    }));
    EXPECT_EQ(metadataOf(lastAnnounced(announcements, "Metadata")).value("mpris:length").toLongLong(), 150 * second);
    EXPECT_EQ(drive.mode(), "stopped");
    EXPECT_EQ(diskStatus(), QStringLiteral("Disk Status: Paused"));
    EXPECT_EQ(property(player, "PlaybackStatus"), QVariant("Paused"));
    EXPECT_EQ(announcements.of("PlaybackStatus"), (std::vector<QVariant>{"Playing", "Paused"}));

    expectStatusAfter("Play", "Playing");
    EXPECT_EQ(drive.currentTrack(), 2);
}

// Like a click on screen, a method does nothing on a button that takes no
// click; CanGoNext follows the next button.
TEST_F(MprisOnTheBus, AMethodOnAClosedButtonDoesNothing)
{
    form.Command6.setEnabled(false);
    ASSERT_TRUE(waitFor([&] { return lastAnnounced(announcements, "CanGoNext") == QVariant(false); }));
    EXPECT_EQ(property(player, "CanGoNext"), QVariant(false));

    recorder.clear();
    call(player, "Pause");
    call(player, "Next");
    // Queued after the two, so done after them.
    call(player, "Play");
    ASSERT_TRUE(waitFor([&] { return diskStatus() == QStringLiteral("Disk Status: Playing"); }));
    for (const RecordingMci::Call& sent : recorder.calls()) {
        EXPECT_NE(sent.command, "pause cdaudio");
        EXPECT_FALSE(sent.command.starts_with("seek cdaudio")) << "next moved the drive";
    }
    EXPECT_EQ(announcements.of("CanGoNext"), std::vector<QVariant>{false});
}

TEST_F(MprisOnTheBus, RaiseShowsTheWindowAndQuitClosesIt)
{
    window.hide();
    const QDBusMessage raised = call(root, "Raise");
    EXPECT_EQ(raised.type(), QDBusMessage::ReplyMessage) << raised.errorMessage().toStdString();
    EXPECT_TRUE(window.isVisible());

    const QDBusMessage quit = call(root, "Quit");
    EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage) << quit.errorMessage().toStdString();
    EXPECT_FALSE(window.isVisible());
}

// Another player holds the name: this one stays off the bus and says so to
// no one.
TEST_F(MprisTest, TheNameTakenLeavesThePlayerOffTheBusSilently)
{
    ASSERT_TRUE(client.isConnected());
    ASSERT_TRUE(client.registerService(QString::fromLatin1(Mpris::busName)));
    load();
    CapturedStandardError captured;
    show();
    EXPECT_EQ(mpris.registration(), Mpris::Registration::offBus);
    EXPECT_EQ(captured.text(), "");
    EXPECT_EQ(client.interface()->serviceOwner(QString::fromLatin1(Mpris::busName)).value(), client.baseService());
}

} // namespace
} // namespace spindl::qt::test
