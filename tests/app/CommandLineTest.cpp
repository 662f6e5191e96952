/*
 * Checks how parseCommandLine turns arguments into an action, sources and an error line, and that
 * the help text keeps its usage line and key words. The parsing cases sit in one table run by a
 * single loop, so a new case is one more row.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl::app {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OptionsAndSources)
{
    // Each row is the arguments, without a program name, and the three results expected. Help wins
    // over version and over --disc-info, and version over --list-drives. A lone "-" and whatever
    // follows "--" are sources, and "a.cue:b.cue" stays one source, unsplit. Sources already given
    // are still reported beside a usage error, as in the row with two sources for --disc-info.
    const struct {
        std::vector<std::string> arguments;
        Action action;
        std::vector<std::string> sources;
        std::string error;
    } cases[] = {
        {{}, Action::run, {}, ""},
        {{"album.cue"}, Action::run, {"album.cue"}, ""},
        {{"a.cue:b.cue"}, Action::run, {"a.cue:b.cue"}, ""},
        {{"--help"}, Action::help, {}, ""},
        {{"-h"}, Action::help, {}, ""},
        {{"--version"}, Action::version, {}, ""},
        {{"--version", "--help"}, Action::help, {}, ""},
        {{"--", "-odd.cue"}, Action::run, {"-odd.cue"}, ""},
        {{"-"}, Action::run, {"-"}, ""},
        {{"--verbose"}, Action::usageError, {}, "unknown option '--verbose'"},
        {{"-platform", "offscreen"}, Action::usageError, {}, "unknown option '-platform'"},
        // As a file manager hands several files over (%U).
        {{"file:///m/a.cue", "b/"}, Action::run, {"file:///m/a.cue", "b/"}, ""},
        {{"--disc-info"}, Action::discInfo, {}, ""},
        {{"--disc-info", "album.cue"}, Action::discInfo, {"album.cue"}, ""},
        {{"--disc-info", "--help"}, Action::help, {}, ""},
        {{"--disc-info", "a.cue", "b.cue"}, Action::usageError, {"a.cue", "b.cue"}, "--disc-info takes one SOURCE"},
        {{"--list-drives"}, Action::listDrives, {}, ""},
        {{"--list-drives", "--version"}, Action::version, {}, ""},
        {{"--list-drives", "a.cue"}, Action::usageError, {"a.cue"}, "--list-drives takes no SOURCE"},
        {{"--list-drives", "--disc-info"},
         Action::usageError,
         {},
         "--disc-info and --list-drives cannot be asked together"},
    };
    for (const auto& c : cases) {
        // Names the failing row's arguments, since the expectations below are shared by the whole
        // table.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.sources, c.sources);
        EXPECT_EQ(line.error, c.error);
    }
}

TEST(CommandLine, TheHelpStartsWithTheUsageLineAndNamesEverySourceAndVariable)
{
    const std::string help = helpText();
    // rfind with position 0 can match only at the very start, so this is a prefix test; the
    // newline makes the usage line the whole first line.
    EXPECT_EQ(help.rfind(usageLine() + "\n", 0), 0u);
    for (const char* word :
         {"auto", "virtual", "/dev/sr0", ".cue", "folder", ".flac", "SPINDL_CDAUDIO", "SPINDL_AUDIO=none", "--version",
          "--disc-info", "--list-drives", "file://", "SPINDL_DEEMPHASIS=off", "SPINDL_LOOKUP=off",
          "SPINDL_MUSICBRAINZ_URL", "SPINDL_COVERART_URL"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    // The usage line must be a single line, without a newline of its own.
    EXPECT_EQ(usageLine().find('\n'), std::string::npos);
}

} // namespace
} // namespace spindl::app
