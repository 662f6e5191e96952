#pragma once

#include "qt/DriveFixture.h"

#include "bindings/media/DiscOpener.h"
#include "bindings/media/DiscTitles.h"
#include "bindings/media/PlaybackWatcher.h"
#include "bindings/qt/DesktopNotifier.h"
#include "bindings/qt/Mpris.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDebug>
#include <QObject>
#include <QVariantMap>

#include <QLabel>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

// Readable values in the tests' failures.
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    QString text;
    QDebug(&text).nospace() << value;
    *out << text.toStdString();
}
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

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

    // The positions of the Seeked signals, in order.
    std::vector<qlonglong> seeked;

public slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void seekedTo(qlonglong position) { seeked.push_back(position); }
};

// A desktop's notification service on the client's connection: keeps the
// body of each notification it is sent.
class NotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<QString> bodies;

public slots:
    uint Notify(const QString& application, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
};

// Titles the test sets, as a disc source would give them.
class SetTitles final : public DiscTitles {
public:
    Titles disc() override { return discTitles; }
    Titles track(int number) override
    {
        return number >= 1 && number <= static_cast<int>(trackTitles.size()) ? trackTitles[number - 1] : Titles{};
    }
    std::string coverPath() override { return cover; }

    Titles discTitles;
    std::vector<Titles> trackTitles;
    std::string cover;
};

// Takes or refuses what is handed over as the test says, and keeps what it
// was given. It answers at once, or, with `holdAnswer`, when the test calls
// answer().
class SetOpener final : public DiscOpener {
public:
    void open(const std::vector<std::string>& sources, Done done) override
    {
        opened.push_back(sources);
        held = std::move(done);
        if (!holdAnswer) answer();
    }
    void answer()
    {
        if (held) std::exchange(held, nullptr)(outcome);
    }

    Outcome outcome;
    bool holdAnswer = false;
    std::vector<std::vector<std::string>> opened;

private:
    Done held;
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
    QDBusMessage call(const char* interface, const char* method, const QVariantList& arguments = {});
    // The same call sent without expecting a reply (the no-reply flag set).
    void callWithoutReply(const char* interface, const char* method, const QVariantList& arguments = {});
    // Sets a property through org.freedesktop.DBus.Properties.Set.
    QDBusMessage setProperty(const char* interface, const char* name, const QVariant& value);
    QVariant property(const char* interface, const char* name);
    QVariantMap allProperties(const char* interface);

    // Runs `work` on a thread of its own and handles the window's events
    // until it is done. Signals that reached the client before the answers
    // of its calls have then been delivered too.
    template <typename Work>
    auto onClientThread(Work work) -> decltype(work())
    {
        auto done = std::async(std::launch::async, std::move(work));
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                    30000));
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
    SetTitles titles;
    SetOpener opener;
    // Where a sheet went is told on the desktop, as the player tells it.
    DesktopNotifier notifier{QStringLiteral("SPINDL"), QStringLiteral("org.example.spindl")};
    Mpris mpris{window, form, watched,
                Mpris::Desktop{&titles, &opener, [this](const std::string& line) { notifier.notify(line); }}};
    QDBusConnection client;
};

constexpr std::int64_t second = 1'000'000;

// The last value announced for `property`, or an invalid one.
inline QVariant lastAnnounced(const Announcements& announcements, const char* property)
{
    const std::vector<QVariant> values = announcements.of(QString::fromLatin1(property));
    return values.empty() ? QVariant() : values.back();
}

class MprisOnTheBus : public MprisTest {
public:
    // From the first status refresh on, the player announces only what the
    // test does.
    void SetUp() override
    {
        start();
        ASSERT_EQ(mpris.registration(), Mpris::Registration::onBus);
        waitForRefreshes(1);
        ASSERT_TRUE(client.connect(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                                   QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"), &announcements,
                                   SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        settle();
        announcements.received.clear();
    }

    // A call answered after every announcement the player made before it
    // has been received.
    void settle() { property(player, "PlaybackStatus"); }

    // Calls `method` of the player and waits until the status it leads to
    // has been announced and reads back the same.
    void expectStatusAfter(const char* method, const char* status)
    {
        SCOPED_TRACE(method);
        const QDBusMessage reply = call(player, method);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_TRUE(waitFor([&] { return lastAnnounced(announcements, "PlaybackStatus") == status; }))
            << "PlaybackStatus never became " << status;
        EXPECT_EQ(property(player, "PlaybackStatus").toString(), QString::fromLatin1(status));
    }

    // Waits for `ticks` more status refreshes, each of which reads the mode.
    void waitForRefreshes(int ticks)
    {
        const auto modeQueries = [&] {
            return std::count_if(recorder.calls().begin(), recorder.calls().end(),
                                 [](const RecordingMci::Call& c) { return c.command == "status cdaudio mode"; });
        };
        const auto until = modeQueries() + ticks;
        ASSERT_TRUE(waitFor([&] { return modeQueries() >= until; }));
        settle();
    }

    QString diskStatus() { return window.findChild<QLabel*>(QStringLiteral("lblds"))->text(); }

    Announcements announcements;
};

// A Metadata value as a map, whether it came as a property or inside a signal.
QVariantMap metadataOf(const QVariant& value);

} // namespace spindl::qt::test
