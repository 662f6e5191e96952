#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace spindl::qt {

// Tells the user something on the desktop: a notification through
// org.freedesktop.Notifications on the session bus. Each notification
// replaces the one before it (a "sound is back" takes the place of the
// "sound lost" it follows). With no session bus or no notification server,
// nothing is shown and nothing is said: standard error has the line already.
//
// The line is the body as it reads: a server whose bodies are markup (its
// capabilities, asked once before the first notification, list
// "body-markup", or cannot be had) is sent it escaped, so that a file named
// "Simon & Garfunkel" or "<a href=...>" shows as it is named.
//
// notify() may be called from any thread; the call is sent from the thread
// this object lives on, once it returns to its event loop, and never waits
// for an answer.
class DesktopNotifier final : public QObject {
public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";

    // `applicationName` and `icon` go with every notification.
    DesktopNotifier(QString applicationName, QString icon);

    void notify(const std::string& line);

    // The id the notification server gave the last notification; 0: none yet.
    std::uint32_t shownId() const { return shown_; }

private:
    enum class Markup { unknown, asking, escaped, plain };

    void send(const QString& line);
    void askForMarkup();

    const QString applicationName_;
    const QString icon_;
    std::uint32_t shown_ = 0; // the id of the last notification shown; 0: none
    Markup markup_ = Markup::unknown;
    std::vector<QString> waiting_; // lines told while the capabilities are asked
};

} // namespace spindl::qt
