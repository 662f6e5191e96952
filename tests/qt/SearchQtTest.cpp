// Search while held in the real window: a real mouse press on the forward
// search button runs a handler that waits in nested event loops while the
// disc plays on; the release, delivered inside that wait, stops the drive,
// and the handler then jumps ahead by the seconds shown and plays on.
#include "DriveFixture.h"

#include "device/ReplyReading.h"

namespace spindl::qt::test {
namespace {

class SearchQtTest : public QtDriveTest {
public:
    SearchQtTest() : QtDriveTest({"0:40", "0:30"}) {}
};

TEST_F(SearchQtTest, AReleaseDuringTheWaitJumpsAheadAndPlaysOn)
{
    start();
    ModalBoxCloser unexpectedBoxes;

    QTest::mouseClick(widget<QPushButton>(form.Command1), Qt::LeftButton);
    ASSERT_EQ(drive.mode(), "playing");
    auto* search = widget<QPushButton>(form.Command8);
    ASSERT_TRUE(search->isEnabled());

    // What the window shows when the release comes, some hundreds of ms into
    // the press.
    struct {
        bool delivered = false;
        bool pressRunning = false;
        std::string driveMode;
        bool readOutShown = false;
        QString readOut;
        QString shownReadOut;
        bool statusShown = true;
    } atRelease;
    QTimer::singleShot(400, &window, [&] {
        atRelease.delivered = true;
        atRelease.pressRunning = window.busy();
        atRelease.driveMode = drive.mode();
        atRelease.readOutShown = shown(form.lblsf);
        // The seconds counted; the window paints them once a second.
        atRelease.readOut = QString::fromStdString(form.lblsf.caption());
        atRelease.shownReadOut = shownText(form.lblsf);
        atRelease.statusShown = shown(form.lblds);
        QTest::mouseRelease(search, Qt::LeftButton);
    });

    // Only a guard against a hang: should the release never end the wait,
    // the drive is stopped behind the window's back, which ends it.
    bool hung = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        hung = true;
        drive.mciSendString("stop cdaudio", nullptr, 0, 0);
    });
    guard.start(10000);

    QTest::mousePress(search, Qt::LeftButton);
    guard.stop();

    // The press handler has returned: its wait ended through the release.
    ASSERT_FALSE(hung) << "the release did not end the wait";
    ASSERT_TRUE(atRelease.delivered);
    EXPECT_TRUE(atRelease.pressRunning) << "the release came nested in the press handler";
    EXPECT_EQ(atRelease.driveMode, "playing") << "the disc plays on while the button is held";
    EXPECT_TRUE(atRelease.readOutShown);
    EXPECT_FALSE(atRelease.statusShown);
    const QString prefix = QStringLiteral("Forward Search (Seconds): ");
    ASSERT_TRUE(atRelease.readOut.startsWith(prefix)) << atRelease.readOut.toStdString();
    EXPECT_TRUE(atRelease.shownReadOut.startsWith(prefix)) << atRelease.shownReadOut.toStdString();
    const int seconds = atRelease.readOut.mid(prefix.size()).toInt();
    EXPECT_GE(seconds, 1);
    EXPECT_FALSE(window.busy());
    EXPECT_FALSE(search->isDown());

    // The release's stop, then the press handler's last pass and its jump,
    // then the play action; no events run after the wait, so these are the
    // last calls.
    const auto& calls = recorder.calls();
    const std::size_t stop = find("stop cdaudio");
    ASSERT_LT(stop, calls.size());
    EXPECT_FALSE(calls[stop].replyWanted);
    const std::vector<std::string> tail = {
        "status cdaudio mode",
        "status cdaudio position",
        "status cdaudio current track",
        "status cdaudio length track 1",
        "seek cdaudio to ",
        "set cdaudio time format tmsf",
        "play cdaudio",
        "status cdaudio length",
        "status cdaudio number of tracks",
    };
    ASSERT_GE(calls.size(), stop + 1 + tail.size());
    const std::size_t first = calls.size() - tail.size();
    for (std::size_t i = 0; i < tail.size(); ++i) {
        SCOPED_TRACE(tail[i]);
        EXPECT_TRUE(calls[first + i].command.starts_with(tail[i])) << calls[first + i].command;
        EXPECT_EQ(calls[first + i].result, 0u);
    }
    EXPECT_EQ(calls[first].reply, "stopped");
    for (std::size_t i = stop + 1; i < first; ++i)
        EXPECT_FALSE(calls[i].command.starts_with("play")) << "nothing restarted the drive during the wait";

    // The jump counts from the position after the release, which had moved
    // on while the button was held.
    const std::string position = calls[first + 1].reply;
    ASSERT_EQ(position.size(), 11u) << position;
    EXPECT_EQ(position.substr(0, 3), "01:");
    const int positionFrames = (readNumber(slice(position, 4, 2)) * 60 + readNumber(slice(position, 7, 2))) * 75 +
                               readNumber(slice(position, 10, 2));
    EXPECT_GE(positionFrames, 25) << "at least about a third of a second played";
    const int target = readNumber(slice(position, 4, 2)) * 60 + readNumber(slice(position, 7, 2)) + seconds;
    EXPECT_EQ(calls[first + 4].command, "seek cdaudio to 01:" + decimal(target / 60) + ":" + decimal(target % 60));

    EXPECT_EQ(drive.mode(), "playing");
    EXPECT_EQ(drive.currentTrack(), 1);
    EXPECT_GE(drive.positionFrames(), target * 75L);
    EXPECT_FALSE(shown(form.lblsf));
    EXPECT_TRUE(shown(form.lblds));
    EXPECT_EQ(shownText(form.lblds), QStringLiteral("Disk Status: Playing"));
    EXPECT_EQ(unexpectedBoxes.closed, std::vector<std::string>{});
}

} // namespace
} // namespace spindl::qt::test
