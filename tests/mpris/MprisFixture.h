#pragma once

#include "qt/DriveFixture.h"

#include "bindings/media/PlaybackWatcher.h"
#include "bindings/qt/Mpris.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace spindl::qt::test {

// Everything the process writes to its standard error while it lives.
class CapturedStandardError {
public:
    CapturedStandardError();
    ~CapturedStandardError();
    std::string text();

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// The PropertiesChanged signals a client receives, in order.
class Announcements final : public QObject {
    Q_OBJECT

public:
    struct Signal {
        QString interface;
        QVariantMap changed;
        QStringList invalidated;
    };
    std::vector<Signal> received;

    // The values announced for `property`, in order.
    std::vector<QVariant> of(const QString& property) const;

public slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
};

// The player as the desktop sees it: the real window over the virtual drive
// on real time, its media controls on the session bus, and a client with a
// connection of its own. The client's blocking calls run on a thread of
// their own while the window's thread handles events and answers them.
class MprisTest : public ::testing::Test {
public:
    static constexpr const char* root = "org.mpris.MediaPlayer2";
    static constexpr const char* player = "org.mpris.MediaPlayer2.Player";

    MprisTest();
    ~MprisTest() override;

    // Start-up with its boxes closed, then the window shown and the media
    // controls on the bus or off it.
    void start()
    {
        load();
        show();
    }
    void load();
    void show();

    // Through the client's own connection: a method call, a property, and
    // every property of an interface.
    QDBusMessage call(const char* interface, const char* method);
    QVariant property(const char* interface, const char* name);
    QVariantMap allProperties(const char* interface);

    // Runs `work` on a thread of its own and handles the window's events
    // until it is done. Signals that reached the client before the answers
    // of its calls have then been delivered too.
    template <typename Work>
    auto onClientThread(Work work) -> decltype(work())
    {
        auto done = std::async(std::launch::async, std::move(work));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
        auto result = done.get();
        QCoreApplication::processEvents();
        return result;
    }

    // Handles events until `condition` holds; false after the bound, which
    // only guards against a hang.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    SteadyClock clock;
    VirtualDrive drive;
    RecordingMci recorder{drive};
    PlaybackWatcher watched{recorder};
    SequenceRandom random{{0.5}};
    QtToolkit toolkit;
    Form1 form{{watched, toolkit, random, clock}};
    QtWindow window{form};
    Mpris mpris{window, form, watched};
    QDBusConnection client;
};

// A Metadata value as a map, whether it came as a property or inside a signal.
QVariantMap metadataOf(const QVariant& value);

} // namespace spindl::qt::test
