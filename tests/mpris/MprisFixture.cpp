/*
 * Puts a bus client beside the player in one process and gives tests the means to talk to it.
 * Blocking calls, property reads and writes are packed into lambdas for onClientThread, each with
 * a copy of the client's connection, while the call without a reply is sent directly. Signals and
 * notifications that arrive are kept in plain vectors for the tests to read and clear. Start-up
 * goes through load() and then show(), which expects the player to register only once the window
 * is visible.
 */
#include "MprisFixture.h"

#include <QDBusMetaType>

#include <cstdio>
#include <unistd.h>

namespace spindl::qt::test {

// Keeps a second descriptor for the real standard error, so that the destructor can put it back.
CapturedStandardError::CapturedStandardError() : saved_(dup(STDERR_FILENO)), file_(std::tmpfile())
{
    // Text still buffered from before belongs to the old target, so it has to go out before the
    // descriptor is switched.
    std::fflush(stderr);
    if (file_ != nullptr) dup2(fileno(file_), STDERR_FILENO);
}

CapturedStandardError::~CapturedStandardError()
{
    std::fflush(stderr);
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    if (file_ != nullptr) std::fclose(file_);
}

std::string CapturedStandardError::text()
{
    std::fflush(stderr);
    if (file_ == nullptr) return "(standard error not captured)";
    std::string text;
    // Both descriptors share one file offset. Reading to the end leaves it there, so later output
    // is appended and text() can be called again.
    std::rewind(file_);
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) text += static_cast<char>(c);
    return text;
}

std::vector<QVariant> Announcements::of(const QString& property) const
{
    std::vector<QVariant> values;
    // A signal that doesn't carry the property adds nothing; one that only lists it as invalidated
    // doesn't count either.
    for (const Signal& signal : received) {
        const auto found = signal.changed.find(property);
        if (found != signal.changed.end()) values.push_back(*found);
    }
    return values;
}

void Announcements::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList& invalidated)
{
    received.push_back({interface, changed, invalidated});
}

// The parameter types make up the D-Bus signature callers have to match, so unused ones must stay.
// The id returned is the new count, 1 for the first body, and starts again once a test clears
// `bodies`.
uint NotificationService::Notify(const QString&, uint, const QString&, const QString&, const QString& body,
                                 const QStringList&, const QVariantMap&, int)
{
    bodies.push_back(body);
    return static_cast<uint>(bodies.size());
}

namespace {

// connectToBus returns the existing connection for a name already in use, so each fixture takes a
// new one: client1, client2 and so on.
int clients = 0;

} // namespace

// Tests count on these three lengths, 180, 150 and 240 seconds, and on track 3 being the last.
MprisTest::MprisTest()
    : drive(clock, {*tocOfLengths({"3:00", "2:30", "4:00"})}, VirtualDrive::Options{.latency = Milliseconds(1)}),
      client(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client%1").arg(++clients)))
{
    toolkit.setMainWindow(&window);
    // A closed window leaves the tests' event loop alone.
    QApplication::setQuitOnLastWindowClosed(false);
    // As the player names its desktop entry.
    QApplication::setDesktopFileName(QStringLiteral("org.example.spindl"));
}

MprisTest::~MprisTest()
{
    QDBusConnection::disconnectFromBus(client.name());
}

void MprisTest::load()
{
    // Has to exist before form.load(), which puts up modal boxes that nobody else would close.
    ModalBoxCloser closer;
    form.load();
    ASSERT_EQ(closer.closed.size(), 2u) << "the two start-up boxes";
}

void MprisTest::show()
{
    EXPECT_EQ(mpris.registration(), Mpris::Registration::waiting) << "nothing on the bus before the window shows";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Ends on any outcome, on the bus or not; the caller checks which it was.
    ASSERT_TRUE(waitFor([&] { return mpris.registration() != Mpris::Registration::waiting; }));
}

QDBusMessage MprisTest::call(const char* interface, const char* method, const QVariantList& arguments)
{
    // Copied so that the thread uses its own handle and not the fixture's member.
    const QDBusConnection connection = client;
    return onClientThread([=] {
        QDBusInterface remote(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                              QString::fromLatin1(interface), connection);
        return remote.callWithArgumentList(QDBus::Block, QString::fromLatin1(method), arguments);
    });
}

void MprisTest::callWithoutReply(const char* interface, const char* method, const QVariantList& arguments)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                                       QString::fromLatin1(interface), QString::fromLatin1(method));
    message.setArguments(arguments);
    // A method call sent this way carries the no-reply flag.
    ASSERT_TRUE(client.send(message)) << client.lastError().message().toStdString();
}

QDBusMessage MprisTest::setProperty(const char* interface, const char* name, const QVariant& value)
{
    const QDBusConnection connection = client;
    return onClientThread([=] {
        // Set takes its value as a variant. Without the QDBusVariant wrapper, true would go out as
        // a plain boolean and the signature would not match.
        QDBusInterface properties(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                                  QStringLiteral("org.freedesktop.DBus.Properties"), connection);
        return properties.call(QStringLiteral("Set"), QString::fromLatin1(interface), QString::fromLatin1(name),
                               QVariant::fromValue(QDBusVariant(value)));
    });
}

QVariant MprisTest::property(const char* interface, const char* name)
{
    const QDBusConnection connection = client;
    return onClientThread([=] {
        // Making the interface object may itself ask the player to describe itself, so this too
        // belongs on the client's thread.
        QDBusInterface remote(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                              QString::fromLatin1(interface), connection);
        EXPECT_TRUE(remote.isValid()) << remote.lastError().message().toStdString();
        return remote.property(name);
    });
}

QVariantMap MprisTest::allProperties(const char* interface)
{
    const QDBusMessage reply = [&] {
        const QDBusConnection connection = client;
        return onClientThread([=] {
            QDBusInterface properties(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                                      QStringLiteral("org.freedesktop.DBus.Properties"), connection);
            return properties.call(QStringLiteral("GetAll"), QString::fromLatin1(interface));
        });
    }();
    // Reports the failure here and returns an empty map, so the caller goes on without reading a
    // missing argument.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        ADD_FAILURE() << "GetAll " << interface << ": " << reply.errorMessage().toStdString();
        return {};
    }
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

QVariantMap metadataOf(const QVariant& value)
{
    // A map nested in a variant arrives still packed as a QDBusArgument, from which toMap() would
    // give an empty map.
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace spindl::qt::test
