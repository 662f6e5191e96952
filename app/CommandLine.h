#pragma once

#include <string>
#include <vector>

namespace spindl::app {

// What the player's command line asks for:
// `spindl [--help] [--version] [--disc-info] [--list-drives] [SOURCE...]`.
struct CommandLine {
    // discInfo: print the identity and titles of the disc in SOURCE;
    // listDrives: print the CD drives.
    enum class Action { run, help, version, discInfo, listDrives, usageError };
    Action action = Action::run;
    std::vector<std::string> sources; // the SOURCE arguments, in order
    std::string error;                // with usageError: one line saying what is wrong
};

// Reads the arguments after the program name. "--" ends the options, so a
// source whose name starts with '-' can still be given. Several sources
// (as a file manager hands several files over) are for playing alone;
// --disc-info takes one, --list-drives none.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The one-line synopsis, and the texts --help and --version print.
std::string usageLine();
std::string helpText();
std::string versionText();

} // namespace spindl::app
