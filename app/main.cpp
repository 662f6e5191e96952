// The player: the virtual drive, the steady clock and the Qt window.
#include "app/CommandLine.h"
#include "app/Version.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"
#include "bindings/qt/QtToolkit.h"
#include "bindings/qt/QtWindow.h"
#include "platform/virtual_drive/VirtualDrive.h"
#include "ui/Form1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* noDisplay =
    "spindl: no display found (DISPLAY is not set or cannot be reached); run it on a desktop or under xvfb-run\n";

bool displayNamed()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// While the application connects to the display, Qt's messages are held
// back: when no display can be reached, Qt would abort with several lines of
// its own; the user gets the one line above instead.
std::string heldMessages;

void holdStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs(noDisplay, stderr);
        std::_Exit(1);
    }
    heldMessages += message.toStdString() + "\n";
}

} // namespace

int main(int argc, char* argv[])
{
    using spindl::app::CommandLine;
    const CommandLine line = spindl::app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case CommandLine::Action::help:
        std::fputs(spindl::app::helpText().c_str(), stdout);
        return 0;
    case CommandLine::Action::version:
        std::puts("spindl " SPINDL_PRODUCT_VERSION);
        return 0;
    case CommandLine::Action::usageError:
        std::fprintf(stderr, "spindl: %s; %s\n", line.error.c_str(), spindl::app::usageLine().c_str());
        return 2;
    case CommandLine::Action::run: break;
    }
    const char* sourceVariable = std::getenv("SPINDL_CDAUDIO");
    const std::string source =
        line.source ? *line.source : (sourceVariable && *sourceVariable ? sourceVariable : "auto");
    if (source != "auto" && source != "virtual") {
        std::fprintf(stderr, "spindl: cannot play %s: this build plays only the built-in discs\n", source.c_str());
        return 2;
    }

    if (!displayNamed()) {
        std::fputs(noDisplay, stderr);
        return 1;
    }

    qInstallMessageHandler(holdStartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    std::fputs(heldMessages.c_str(), stderr);
    QApplication::setApplicationName(QStringLiteral("spindl"));
    QApplication::setApplicationVersion(QStringLiteral(SPINDL_PRODUCT_VERSION));
    QApplication::setOrganizationName(QStringLiteral(SPINDL_COMPANY_NAME));

    spindl::SteadyClock clock;
    spindl::VirtualDrive drive(clock);
    spindl::ClockSeededRandom random;
    spindl::qt::QtToolkit toolkit;
    spindl::Form1 form({drive, toolkit, random, clock});
    spindl::qt::QtWindow window(form);
    toolkit.setMainWindow(&window);

    // Start-up shows its two boxes before the window appears.
    form.load();
    window.show();
    return app.exec();
}
