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

// Stands in for the notification server: it records what each call carries and answers with an id
// the test can predict. The class info sets the D-Bus interface its slot is exported under, so
// callers of that interface reach it.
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

public slots:
    // The parameter types form the D-Bus signature, so the two unnamed ones must stay although
    // their values are not recorded.
    Q_SCRIPTABLE uint Notify(const QString& application, uint replaces, const QString& icon, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap&, int timeout)
    {
        shown.push_back({application, replaces, icon, summary, body, timeout});
        // The size is read after the push, so the first call answers 41 and the second 42; no id
        // is 0, which would mean no notification.
        return 40 + static_cast<uint>(shown.size());
    }
};

// Runs the event loop while it waits, which lets Notify be delivered on this thread; gives false
// after 10 seconds.
bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

TEST(DesktopNotifier, ShowsEachLineFromAnyThreadTheNextReplacingTheLast)
{
    QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications"));
    ASSERT_TRUE(server.isConnected()) << "run under dbus-run-session";
    FakeNotifications notifications;
    ASSERT_TRUE(server.registerObject(QString::fromLatin1(DesktopNotifier::path), &notifications,
                                      QDBusConnection::ExportScriptableSlots));
    // The name is claimed after the object is in place, so whoever finds the service also finds
    // its path.
    ASSERT_TRUE(server.registerService(QString::fromLatin1(DesktopNotifier::service)));

    DesktopNotifier notifier(QStringLiteral("SPINDL"), QStringLiteral("org.example.spindl"));
    // Told from a sound thread, shown from the window's.
    std::thread([&] { notifier.notify("sound lost (the sound server went away)"); }).join();
    ASSERT_TRUE(waitFor([&] { return notifications.shown.size() == 1; }));
    const FakeNotifications::Shown lost = notifications.shown[0];
    EXPECT_EQ(lost.application, QStringLiteral("SPINDL"));
    // 0 asks for a new notification instead of replacing one.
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

    // A named connection outlives this local handle, so the name and path are given back
    // explicitly.
    server.unregisterService(QString::fromLatin1(DesktopNotifier::service));
    server.unregisterObject(QString::fromLatin1(DesktopNotifier::path));
}

} // namespace
} // namespace spindl::qt::test

#include "DesktopNotifierTest.moc"
