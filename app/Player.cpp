// The player: the chosen disc source behind the cdaudio device, the sound
// output, the steady clock and the Qt window.
#include "app/Player.h"

#include "app/ChangerDesktop.h"
#include "app/CommandLine.h"
#include "app/Handover.h"
#include "app/SourceChoice.h"
#include "app/StartError.h"
#include "app/Version.h"
#include "bindings/media/PlaybackWatcher.h"
#include "bindings/qt/Mpris.h"
#include "bindings/qt/QtToolkit.h"
#include "bindings/qt/QtWindow.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"
#include "platform/audio/PulseSinkModule.h"
#include "platform/cdaudio/CdAudioDevice.h"
#include "platform/drive/StreamingMechanism.h"
#include "ui/Form1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace spindl::app {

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

void say(const std::string& line)
{
    std::fprintf(stderr, "spindl: %s\n", line.c_str());
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The sound output, made on the first play: PulseAudio, or none at all with
// SPINDL_AUDIO=none (the drive then plays silently, in real time).
StreamingMechanism::SinkFactory soundOutput()
{
    if (environment("SPINDL_AUDIO") == "none") return {};
    return [](std::string& error) { return loadPulseSink(error); };
}

} // namespace

int runPlayer(int argc, char** argv, const PlayerHooks& hooks)
{
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case CommandLine::Action::help:
        std::fputs(helpText().c_str(), stdout);
        return 0;
    case CommandLine::Action::version:
        std::fputs(versionText().c_str(), stdout);
        return 0;
    case CommandLine::Action::usageError:
        std::fprintf(stderr, "spindl: %s; %s\n", line.error.c_str(), usageLine().c_str());
        return 2;
    case CommandLine::Action::run: break;
    }

    // The argument wins over the environment; the default is auto.
    std::string named = line.source.value_or(environment("SPINDL_CDAUDIO"));
    if (named.empty()) named = "auto";
    SteadyClock clock;
    std::string error;
    const auto choice = readSourceChoice(named, error);
    if (!displayNamed()) {
        // No window can open: the refusal, or the missing display, on
        // standard error alone.
        if (!choice || !openSource(*choice, clock, error)) {
            say(error);
            return 2;
        }
        std::fputs(noDisplay, stderr);
        return 1;
    }

    qInstallMessageHandler(holdStartupMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(nullptr);
    std::fputs(heldMessages.c_str(), stderr);

    // A refusal is told once on standard error, and in a box as well when a
    // file manager started the player.
    const auto refuse = [](const std::string& why) {
        say(why);
        if (showsStartErrorInABox()) showStartError(why);
        return 2;
    };
    if (!choice) return refuse(error);
    // Sheets go to a player already running, which puts them behind its door.
    if (choice->kind == SourceChoice::Kind::sheets) {
        std::string refusal;
        switch (handOver(choice->sheets, refusal)) {
        case Handover::taken: return 0;
        case Handover::refused: return refuse(refusal);
        case Handover::noPlayer: break;
        }
    }
    auto opened = openSource(*choice, clock, error);
    if (!opened) return refuse(error);
    if (!opened->said.empty()) say(opened->said);

    QApplication::setApplicationName(QStringLiteral("spindl"));
    QApplication::setApplicationVersion(QStringLiteral(SPINDL_PRODUCT_VERSION));
    QApplication::setOrganizationName(QStringLiteral(SPINDL_COMPANY_NAME));
    QApplication::setDesktopFileName(QStringLiteral("org.example.spindl"));
    if (hooks.applicationStarted) hooks.applicationStarted();

    // No latency on the steady clock: every call returns as soon as it is done.
    CdAudioDevice drive(clock,
                        std::make_unique<StreamingMechanism>(*opened->source, clock,
                                                             StreamingMechanism::Options{true, soundOutput(), say}),
                        {.latency = Milliseconds(0)});
    // The desktop's media controls read the drive's replies on the way.
    PlaybackWatcher watched(drive);
    ClockSeededRandom random;
    qt::QtToolkit toolkit;
    MciService& called = hooks.windowDrive ? hooks.windowDrive(watched) : watched;
    Form1 form({called, toolkit, random, clock});
    qt::QtWindow window(form);
    toolkit.setMainWindow(&window);
    ChangerDesktop desktop(opened->changer, opened->sheetPaths);
    qt::Mpris mediaControls(window, form, watched, qt::Mpris::Desktop{&desktop, &desktop});
    if (hooks.windowCreated) hooks.windowCreated(window);

    // Start-up shows its two boxes before the window appears.
    form.load();
    window.show();
    return application.exec();
}

} // namespace spindl::app
