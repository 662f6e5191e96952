// The desktop notification sender against a notification server of the
// test's own on the private session bus.
#include "bindings/qt/DesktopNotifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace spindl::qt::test {
namespace {

// Plays the server's side of the notification interface: it records what it is sent and gives
// replies the tests can predict. Q_CLASSINFO exports the slots under the standard interface name;
// without it Qt would derive a name from the class, and calls addressed to the standard interface
// would not reach them.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString application;
        uint replaces;
        QString icon;
        QString summary;
        QString body;
        int timeout;
    };
    std::vector<Shown> shown;
    // Bodies are markup unless a test replaces this list before the first notifier asks for it.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};
    int capabilityQueries = 0;

public slots:
    Q_SCRIPTABLE QStringList GetCapabilities()
    {
        ++capabilityQueries;
        return capabilities;
    }
    // The two unnamed parameters, actions and hints, are ignored but must stay: Qt picks the slot
    // by the argument types of the incoming call.
    Q_SCRIPTABLE uint Notify(const QString& application, uint replaces, const QString& icon, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap&, int timeout)
    {
        shown.push_back({application, replaces, icon, summary, body, timeout});
        // Ids follow the number of calls received, the new one included: the first call returns 40
        // + 1 = 41, the second 42. They are never 0, which in this protocol means "replaces
        // nothing".
        return 40 + static_cast<uint>(shown.size());
    }
};

// Runs the event loop while it polls, for up to ten seconds. A plain sleep would not do, because
// the fake's slots run on this same thread.
bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// The notification server of the test on a connection of its own.
class OnTheBus {
public:
    explicit OnTheBus(FakeNotifications& notifications)
        : server_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications")))
    {
        EXPECT_TRUE(server_.isConnected()) << "run under dbus-run-session";
        // The object goes up before the name is claimed, so whoever finds the service also finds
        // the object. Only slots marked Q_SCRIPTABLE are exported.
        EXPECT_TRUE(server_.registerObject(QString::fromLatin1(DesktopNotifier::path), &notifications,
                                           QDBusConnection::ExportScriptableSlots));
        EXPECT_TRUE(server_.registerService(QString::fromLatin1(DesktopNotifier::service)));
    }
    ~OnTheBus()
    {
        server_.unregisterService(QString::fromLatin1(DesktopNotifier::service));
        server_.unregisterObject(QString::fromLatin1(DesktopNotifier::path));
        // Connections are kept by name, so this one is dropped for the next OnTheBus to open a new
        // connection under the same name.
        QDBusConnection::disconnectFromBus(server_.name());
    }

private:
    QDBusConnection server_;
};

TEST(DesktopNotifier, ShowsEachLineFromAnyThreadTheNextReplacingTheLast)
{
    FakeNotifications notifications;
    OnTheBus server(notifications);

    DesktopNotifier notifier(QStringLiteral("SPINDL"), QStringLiteral("org.example.spindl"));
    // Told from a sound thread, shown from the window's.
    std::thread([&] { notifier.notify("sound lost (the sound server went away)"); }).join();
    ASSERT_TRUE(waitFor([&] { return notifications.shown.size() == 1; }));
    const FakeNotifications::Shown lost = notifications.shown[0];
    EXPECT_EQ(lost.application, QStringLiteral("SPINDL"));
    // Nothing has been shown yet, so there is no id to replace.
    EXPECT_EQ(lost.replaces, 0u);
    EXPECT_EQ(lost.icon, QStringLiteral("org.example.spindl"));
    EXPECT_EQ(lost.body, QStringLiteral("sound lost (the sound server went away)"));
    // -1 leaves the display time to the server.
    EXPECT_EQ(lost.timeout, -1);

    // Once the server's answer (id 41) is in, the next line replaces it.
    ASSERT_TRUE(waitFor([&] { return notifier.shownId() == 41u; }));
    notifier.notify("sound is back");
    ASSERT_TRUE(waitFor([&] { return notifications.shown.size() == 2; }));
    EXPECT_EQ(notifications.shown[1].body, QStringLiteral("sound is back"));
    EXPECT_EQ(notifications.shown[1].replaces, 41u);
    EXPECT_EQ(notifications.shown[1].summary, QStringLiteral("SPINDL"));
}

// A body is markup where the server says its bodies are: what is told is
// escaped there, so a name with '&', a link or quotes shows as it is named.
TEST(DesktopNotifier, ABodyIsEscapedWhereTheServerTakesMarkup)
{
    // Together the lines hold an ampersand, angle brackets, double quotes and apostrophes;
    // apostrophes come through unchanged in both cases.
    const std::vector<std::string> lines{
        "playing '/music/Simon & Garfunkel/Bookends.cue'",
        "playing '/music/<a href=\"http://example.org/\">click</a>.cue'",
        "cannot open \"it's\" & <b>",
    };
    struct Case {
        const char* what;
        QStringList capabilities;
        // One expected body for each entry of lines, in the same order.
        std::vector<QString> bodies;
    };
    const std::vector<Case> cases{
        {"markup",
         {QStringLiteral("body"), QStringLiteral("body-markup")},
         {QStringLiteral("playing '/music/Simon &amp; Garfunkel/Bookends.cue'"),
          QStringLiteral("playing '/music/&lt;a href=&quot;http://example.org/&quot;&gt;click&lt;/a&gt;.cue'"),
          QStringLiteral("cannot open &quot;it's&quot; &amp; &lt;b&gt;")}},
        {"plain text",
         {QStringLiteral("body")},
         {QString::fromStdString(lines[0]), QString::fromStdString(lines[1]), QString::fromStdString(lines[2])}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeNotifications notifications;
        // Set before the notifier exists, so its one query sees this case's list.
        notifications.capabilities = c.capabilities;
        OnTheBus server(notifications);
        DesktopNotifier notifier(QStringLiteral("SPINDL"), QStringLiteral("org.example.spindl"));
        // All three are told without a wait in between, so the check below also covers their
        // order.
        for (const std::string& line : lines) notifier.notify(line);
        ASSERT_TRUE(waitFor([&] { return notifications.shown.size() == lines.size(); }));
        std::vector<QString> bodies;
        for (const auto& shown : notifications.shown) bodies.push_back(shown.body);
        EXPECT_EQ(bodies, c.bodies);
        // Three lines, one query: the answer is kept for the notifier's later lines. A new fake
        // and notifier per case start the count at 0.
        EXPECT_EQ(notifications.capabilityQueries, 1) << "asked once";
    }
}

} // namespace
} // namespace spindl::qt::test

#include "DesktopNotifierTest.moc"
