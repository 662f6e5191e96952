#pragma once

#include <optional>
#include <string>
#include <vector>

namespace spindl::app {

// What the player's command line asks for: `spindl [--help] [--version] [SOURCE]`.
struct CommandLine {
    enum class Action { run, help, version, usageError };
    Action action = Action::run;
    std::optional<std::string> source; // the one SOURCE argument, when given
    std::string error;                 // with usageError: one line saying what is wrong
};

// Reads the arguments after the program name. "--" ends the options, so a
// source whose name starts with '-' can still be given.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The one-line synopsis, and the texts --help and --version print.
std::string usageLine();
std::string helpText();
std::string versionText();

} // namespace spindl::app
