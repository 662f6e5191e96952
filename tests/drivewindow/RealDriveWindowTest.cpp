// The player as it runs for a user on a CD drive: the player's own wiring
// over the real Linux drive code and the fake drive at the system calls,
// the real window offscreen, the media controls on a private session bus,
// and the user's hands on the drive. Real time: every wait is for a state,
// and its bound only guards against a hang.
#include "app/PlayerWiring.h"
#include "app/SourceChoice.h"
#include "bindings/qt/Mpris.h"
#include "tests/fakecd/FakeCdNode.h"
#include "tests/qt/DriveFixture.h"
#include "tests/support/PrivateEnvironment.h"

#include <QDBusConnection>
#include <QDBusInterface>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>

namespace spindl::qt::test {
namespace {

using fakecd::Disc;

const std::string drivePath = "/dev/spindl-fake-sr0";

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 20000);
}

class RealDriveWindow : public ::testing::Test {
protected:
    RealDriveWindow()
    {
        // Nothing reaches the network or the user's own files.
        spindl::test::isolatePlayer(environment, scratch.path());
        drive.insert(Disc::audio({3000, 3000, 3000, 3000, 3000}));
    }

    // Runs the player on the drive, does `scenario` once the window shows,
    // then closes the window.
    void run(const std::function<void()>& scenario)
    {
        std::string error;
        app::SourceChoice choice;
        choice.kind = app::SourceChoice::Kind::drive;
        choice.drive = drivePath;
        auto opened = app::openSource(choice, clock, error);
        ASSERT_TRUE(opened) << error;
        app::PlayerHooks hooks;
        // Once start-up has shown the window, from the event loop itself
        // (not nested in a start-up box).
        QTimer begin;
        hooks.windowCreated = [&](QWidget& shown) {
            window = &shown;
            QObject::connect(&begin, &QTimer::timeout, &shown, [&] {
                if (!window->isVisible() || QApplication::activeModalWidget() != nullptr) return;
                begin.stop();
                boxesAtStart = closer.closed.size();
                scenario();
                window->close();
            });
            begin.start(10);
        };
        app::runWiredPlayer(clock, std::move(*opened), app::PlayerSettings{false, true}, hooks);
        window = nullptr;
    }

    QWidget& widget(const char* name) { return *window->findChild<QWidget*>(QString::fromLatin1(name)); }
    QString text(const char* name) { return window->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    void click(const char* name) { QTest::mouseClick(&widget(name), Qt::LeftButton); }
    std::size_t boxesSinceStart() const { return closer.closed.size() - boxesAtStart; }

    // The media controls' PlaybackStatus, asked on a connection of the
    // test's own from a thread of its own while the window answers.
    QString playbackStatus()
    {
        auto asked = std::async(std::launch::async, [] {
            QDBusConnection client =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
            QDBusInterface remote(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                                  QStringLiteral("org.mpris.MediaPlayer2.Player"), client);
            return remote.property("PlaybackStatus").toString();
        });
        EXPECT_TRUE(waitFor([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return asked.get();
    }

    spindl::test::ScratchDirectory scratch;
    spindl::test::ScopedEnvironment environment;
    SteadyClock clock;
    fakecd::Drive drive; // no clock: a disc is ready at once, reads take no time
    fakecd::Node node{drivePath, drive};
    ModalBoxCloser closer;
    QWidget* window = nullptr;
    std::size_t boxesAtStart = 0;
};

TEST_F(RealDriveWindow, ATrayPulledOutWhilePlayingAndADiscPushedInAreFollowed)
{
    run([&] {
        click("lbl1(2)");
        click("Command1");
        ASSERT_TRUE(waitFor([&] { return playbackStatus() == "Playing"; }));

        drive.pressEjectButton();
        ASSERT_TRUE(waitFor([&] { return widget("lbldoor").isVisible(); }));
        EXPECT_FALSE(widget("lblds").isVisible());
        EXPECT_EQ(text("lbldoor"), "CD Door is Open");
        EXPECT_TRUE(widget("Command3").isEnabled());
        for (const char* off : {"Command1", "Command2", "Command4", "Command5", "Command6", "Command7", "Command10",
                                "Command11", "cmd_rand", "cmd_shuf"})
            EXPECT_FALSE(widget(off).isEnabled()) << off;
        EXPECT_EQ(playbackStatus(), "Stopped");
        EXPECT_EQ(boxesSinceStart(), 0u);

        drive.insert(Disc::audio({4500, 4500, 4500}));
        drive.pushTrayIn();
        ASSERT_TRUE(waitFor([&] { return text("Label7") == "Total Tracks:   3"; }));
        EXPECT_FALSE(widget("lbldoor").isVisible());
        EXPECT_EQ(text("lblds"), "Disk Status: Stopped");
        EXPECT_EQ(text("Label3"), "CD Length:   03:00");
        EXPECT_TRUE(widget("lbl1(2)").isVisible());
        EXPECT_FALSE(widget("lbl1(3)").isVisible());
        EXPECT_TRUE(widget("Command1").isEnabled());
        EXPECT_EQ(playbackStatus(), "Stopped");
        EXPECT_EQ(boxesSinceStart(), 0u);

        click("Command1");
        EXPECT_TRUE(waitFor([&] { return playbackStatus() == "Playing"; }));
    });
}

TEST_F(RealDriveWindow, ATrayPulledOutWhilePausedShowsOneBoxAtMost)
{
    run([&] {
        click("Command1");
        ASSERT_TRUE(waitFor([&] { return playbackStatus() == "Playing"; }));
        click("Command2");
        ASSERT_TRUE(waitFor([&] { return playbackStatus() == "Paused"; }));
        drive.pressEjectButton();
        ASSERT_TRUE(waitFor([&] { return widget("lbldoor").isVisible(); }));
        // The refresh has stopped with the door: no tick comes to fail later.
        EXPECT_LE(boxesSinceStart(), 1u);
        EXPECT_EQ(playbackStatus(), "Stopped");
    });
}

} // namespace
} // namespace spindl::qt::test
