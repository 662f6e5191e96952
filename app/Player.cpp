// What a start of the player does: answer the command line, choose and open
// the source, refuse it where the user looks, or hand sheets to a player
// already running; then the wired player plays.
#include "app/Player.h"

#include "app/CommandLine.h"
#include "app/DiscInfoCommand.h"
#include "app/DriveChoice.h"
#include "app/Handover.h"
#include "app/PlayerWiring.h"
#include "app/Say.h"
#include "app/SourceChoice.h"
#include "app/StartError.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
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

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// --help, --version and a usage error are answered without a source; the
// exit status, or nothing when the player is to run.
std::optional<int> answerAtOnce(const CommandLine& line)
{
    switch (line.action) {
    case CommandLine::Action::help: std::fputs(helpText().c_str(), stdout); return 0;
    case CommandLine::Action::version: std::fputs(versionText().c_str(), stdout); return 0;
    case CommandLine::Action::usageError:
        std::fprintf(stderr, "spindl: %s; %s\n", line.error.c_str(), usageLine().c_str());
        return 2;
    case CommandLine::Action::listDrives: return printDrives();
    case CommandLine::Action::run:
    case CommandLine::Action::discInfo: break;
    }
    return std::nullopt;
}

// The arguments win over the environment; the default is auto.
std::vector<std::string> namedSources(const CommandLine& line)
{
    if (!line.sources.empty()) return line.sources;
    const std::string named = environment("SPINDL_CDAUDIO");
    return {named.empty() ? "auto" : named};
}

PlayerSettings readSettings()
{
    return {.soundServer = environment("SPINDL_AUDIO") != "none",
            .deemphasis = environment("SPINDL_DEEMPHASIS") != "off"};
}

// A refusal is told once on standard error, and in a box as well when a
// file manager started the player. Needs the application.
int refuse(const std::string& why)
{
    say(why);
    if (showsStartErrorInABox()) showStartError(why);
    return 2;
}

} // namespace

int runPlayer(int argc, char** argv, const PlayerHooks& hooks)
{
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto status = answerAtOnce(line)) return *status;
    if (line.action == CommandLine::Action::discInfo) return printDiscInfo(argc, argv, namedSources(line).front());

    SteadyClock clock;
    std::string error;
    auto choice = readSourceChoice(namedSources(line), error);
    if (choice && choice->kind == SourceChoice::Kind::automatic) choice->drive = chosenDrive();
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

    // One window: a player already running takes what this one was given,
    // or, given nothing, comes to the front.
    if (choice || line.sources.empty()) {
        std::string refusal;
        switch (handOver(line.sources.empty() ? nullptr : &*choice, refusal)) {
        case Handover::taken: return 0;
        case Handover::refused: return refuse(refusal);
        case Handover::noPlayer: break;
        }
    }
    if (!choice) return refuse(error);
    auto opened = openSource(*choice, clock, error);
    if (!opened) return refuse(error);
    if (!opened->said.empty()) say(opened->said);
    for (const std::string& warning : opened->warnings) say(warning);

    return runWiredPlayer(clock, std::move(*opened), readSettings(), hooks);
}

} // namespace spindl::app
