#include "app/CommandLine.h"

#include "app/Version.h"

namespace spindl::app {

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    const auto refuse = [&line](std::string why) {
        line.action = CommandLine::Action::usageError;
        line.error = std::move(why);
        return line;
    };
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            line.action = CommandLine::Action::help;
        } else if (!optionsEnded && argument == "--version") {
            if (line.action != CommandLine::Action::help) line.action = CommandLine::Action::version;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            return refuse("unknown option '" + argument + "'");
        } else if (line.source) {
            return refuse("only one SOURCE may be given");
        } else {
            line.source = argument;
        }
    }
    return line;
}

std::string usageLine()
{
    return "usage: spindl [--help] [--version] [SOURCE]";
}

std::string helpText()
{
    return usageLine() + "\n"
                         "Play audio CDs and CD images with the buttons of a home CD player.\n"
                         "\n"
                         "SOURCE (or the environment variable SPINDL_CDAUDIO; the argument wins):\n"
                         "  auto           the first CD drive found, else the built-in discs (default)\n"
                         "  virtual        the built-in discs\n"
                         "  /dev/sr0       a CD drive\n"
                         "  album.cue      a disc image; several sheets joined by ':' form a disc set\n"
                         "                 that closing the door cycles through\n"
                         "\n"
                         "Environment:\n"
                         "  SPINDL_AUDIO=none   play silently, without a sound server\n"
                         "  SPINDL_DEEMPHASIS=off  play pre-emphasised tracks without de-emphasis\n"
                         "\n"
                         "Options:\n"
                         "  -h, --help     show this help and exit\n"
                         "  --version      show the version and exit\n";
}

} // namespace spindl::app
