// The player: the virtual drive, the steady clock and the Qt window.
#include "app/Version.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"
#include "platform/qt/DiscIcon.h"
#include "platform/qt/QtToolkit.h"
#include "platform/qt/QtWindow.h"
#include "platform/virtual_drive/VirtualDrive.h"
#include "ui/Form1.h"

#include <QApplication>

#include <cstdio>

namespace {

// Qt aborts when it finds no display; say so in one line instead.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char* argv[])
{
    if (!displayAvailable()) {
        std::fputs("spindl: no display found (DISPLAY is not set); run it on a desktop or under xvfb-run\n", stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("spindl"));
    QApplication::setApplicationVersion(QStringLiteral(SPINDL_PRODUCT_VERSION));
    QApplication::setOrganizationName(QStringLiteral(SPINDL_COMPANY_NAME));
    QApplication::setWindowIcon(spindl::qt::discIcon());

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
