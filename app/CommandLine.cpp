/*
 * Turns the argument list into one action plus its sources, and supplies the texts for usage, help
 * and version. The parser goes left to right and stops at the first refusal; what an option does
 * depends on the action already chosen, with help ranking above version and version above the two
 * disc and drive queries. Limits on the number of sources wait until all arguments have been read.
 */
#include "app/CommandLine.h"

#include "app/Version.h"

namespace spindl::app {

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    // Returns a copy of `line` with the sources gathered so far still in it; a caller must look at
    // the action before using them.
    const auto refuse = [&line](std::string why) {
        line.action = CommandLine::Action::usageError;
        line.error = std::move(why);
        return line;
    };
    for (const std::string& argument : arguments) {
        // Only the first "--" is swallowed. A second one falls through to the last branch and is a
        // source, as is everything after the first.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            // Replaces any action chosen before, but cannot undo a refusal: "--disc-info
            // --list-drives --help" is refused at its second argument, before help is seen.
            line.action = CommandLine::Action::help;
        } else if (!optionsEnded && argument == "--version") {
            if (line.action != CommandLine::Action::help) line.action = CommandLine::Action::version;
        } else if (!optionsEnded && (argument == "--disc-info" || argument == "--list-drives")) {
            const auto asked =
                argument == "--disc-info" ? CommandLine::Action::discInfo : CommandLine::Action::listDrives;
            // A query takes effect only from `run`. Asked twice it is harmless, and after help or
            // version it is ignored, so "--version --list-drives" still yields version.
            if (line.action == CommandLine::Action::run) {
                line.action = asked;
            } else if (line.action != CommandLine::Action::help && line.action != CommandLine::Action::version &&
                       line.action != asked) {
                return refuse("--disc-info and --list-drives cannot be asked together");
            }
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            return refuse("unknown option '" + argument + "'");
        } else {
            // A lone "-" lands here too, since an option needs at least two characters.
            line.sources.push_back(argument);
        }
    }
    // Checked after the loop because sources may stand before or after the option: "a.cue b.cue
    // --disc-info" is refused like "--disc-info a.cue b.cue". Help and version pass with any
    // number of sources, as the action is then theirs.
    if (line.action == CommandLine::Action::discInfo && line.sources.size() > 1)
        return refuse("--disc-info takes one SOURCE");
    if (line.action == CommandLine::Action::listDrives && !line.sources.empty())
        return refuse("--list-drives takes no SOURCE");
    return line;
}

std::string usageLine()
{
    return "usage: spindl [--help] [--version] [--disc-info] [--list-drives] [SOURCE...]";
}

std::string helpText()
{
    return usageLine() + "\n"
                         "Play audio CDs and CD images with the buttons of a home CD player.\n"
                         "\n"
                         "SOURCE (or the environment variable SPINDL_CDAUDIO; the arguments win):\n"
                         "  auto           the CD drive chosen last in the window's menu, else the first\n"
                         "                 CD drive found, else the built-in discs (default)\n"
                         "  virtual        the built-in discs\n"
                         "  /dev/sr0       a CD drive\n"
                         "  album.cue      a disc image; several sheets joined by ':' form a disc set\n"
                         "                 that closing the door cycles through (a file that is there\n"
                         "                 is that one file, colons and all)\n"
                         "  album/         a folder: the one .cue sheet in it, else its sound files\n"
                         "                 (.wav, .flac, .aiff, .mp3), a track each in name order\n"
                         "  song.flac      a sound file: the .cue sheet beside it that names it, else\n"
                         "                 a disc of one track (album.bin needs the sheet that names it)\n"
                         "  file:///...    any of these as a file URI\n"
                         "Several SOURCEs, disc images each, form a disc set.\n"
                         "\n"
                         "With a player already running, that player plays the SOURCEs at once and\n"
                         "this one exits; with no SOURCE, its window comes to the front.\n"
                         "\n"
                         "Environment:\n"
                         "  SPINDL_AUDIO=none   play silently, without a sound server\n"
                         "  SPINDL_DEEMPHASIS=off  play pre-emphasised tracks without de-emphasis\n"
                         "  SPINDL_LOOKUP=off   never look titles up on the network\n"
                         "  SPINDL_MUSICBRAINZ_URL, SPINDL_COVERART_URL  the lookup services' addresses\n"
                         "\n"
                         "Options:\n"
                         "  -h, --help     show this help and exit\n"
                         "  --version      show the version and exit\n"
                         "  --disc-info    print the disc's IDs, its TOC and the titles the player\n"
                         "                 would show, with where they came from, and exit\n"
                         "  --list-drives  print the CD drives, one a line, and exit\n";
}

std::string versionText()
{
    // The product, company and licence macros must be string literals, since they are joined to
    // their neighbours at compile time.
    return "spindl " SPINDL_PRODUCT_VERSION "\n"
           "Copyright (C) 2026 " SPINDL_COMPANY_NAME "\n"
           "License " SPINDL_LICENSE ": GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace spindl::app
