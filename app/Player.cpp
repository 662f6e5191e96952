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
#include "bindings/qt/DesktopNotifier.h"
#include "bindings/qt/Mpris.h"
#include "bindings/qt/QtToolkit.h"
#include "bindings/qt/QtWindow.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"
#include "drive/audio/FollowingSink.h"
#include "drive/audio/PulseSinkModule.h"
#include "drive/audio/SilentSink.h"
#include "drive/cdaudio/CdAudioDevice.h"
#include "drive/mechanism/StreamingMechanism.h"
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

// The sound output, made on the first play: the sound server's, followed
// through its comings and goings (silent, in time, while there is none, and
// the user told once each way), or none at all with SPINDL_AUDIO=none (the
// drive then plays silently, in real time).
StreamingMechanism::SinkFactory soundOutput(Clock& clock, FollowingSink::Reporter tellUser)
{
    if (environment("SPINDL_AUDIO") == "none") {
        return [&clock](std::string&) { return std::make_unique<SilentSink>(clock, SilentSink::Pacing::ownThread); };
    }
    return [&clock, tellUser = std::move(tellUser)](std::string&) {
        FollowingSink::Options options;
        options.server = [](std::string& error) { return loadPulseSink(error); };
        options.silent.pacing = SilentSink::Pacing::ownThread;
        options.report = tellUser;
        options.threaded = true;
        return std::make_unique<FollowingSink>(clock, std::move(options));
    };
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
        if (!choice || !openSource(*choice, clock, say, error)) {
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
    auto opened = openSource(*choice, clock, say, error);
    if (!opened) return refuse(error);
    if (!opened->said.empty()) say(opened->said);
    for (const std::string& warning : opened->warnings) say(warning);

    QApplication::setApplicationName(QStringLiteral("spindl"));
    QApplication::setApplicationVersion(QStringLiteral(SPINDL_PRODUCT_VERSION));
    QApplication::setOrganizationName(QStringLiteral(SPINDL_COMPANY_NAME));
    QApplication::setDesktopFileName(QStringLiteral("org.example.spindl"));
    if (hooks.applicationStarted) hooks.applicationStarted();

    // What the user is told while the player runs (sound lost and back, a
    // sheet handed over): on standard error, and on the desktop, where the
    // user sees it without a terminal.
    qt::DesktopNotifier notifier(QStringLiteral("SPINDL"), QStringLiteral("org.example.spindl"));
    const auto tellUser = [&notifier](const std::string& line) {
        say(line);
        notifier.notify(line);
    };
    // No latency on the steady clock: every call returns as soon as it is done.
    // SPINDL_DEEMPHASIS=off plays pre-emphasised tracks as they are recorded.
    const bool deemphasis = environment("SPINDL_DEEMPHASIS") != "off";
    auto mechanism = std::make_unique<StreamingMechanism>(
        *opened->source, clock, StreamingMechanism::Options{true, soundOutput(clock, tellUser), say, deemphasis});
    const StreamingMechanism& streaming = *mechanism;
    CdAudioDevice drive(clock, std::move(mechanism), {.latency = Milliseconds(0)});
    // The desktop's media controls read the drive's replies on the way.
    PlaybackWatcher watched(drive);
    ClockSeededRandom random;
    qt::QtToolkit toolkit;
    MciService& called = hooks.windowDrive ? hooks.windowDrive(watched) : watched;
    Form1 form({called, toolkit, random, clock});
    qt::QtWindow window(form);
    toolkit.setMainWindow(&window);
    ChangerDesktop desktop(opened->changer, opened->sheetPaths,
                           [&streaming]() -> const DiscInfo& { return streaming.info(); });
    qt::Mpris mediaControls(window, form, watched, qt::Mpris::Desktop{&desktop, &desktop, tellUser});
    if (hooks.windowCreated) hooks.windowCreated(window);

    // Start-up shows its two boxes before the window appears.
    form.load();
    window.show();
    return application.exec();
}

} // namespace spindl::app
