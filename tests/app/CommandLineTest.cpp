#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spindl::app {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OptionsAndTheOneSource)
{
    const struct {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> source;
        std::string error;
    } cases[] = {
        {{}, Action::run, std::nullopt, ""},
        {{"album.cue"}, Action::run, "album.cue", ""},
        {{"a.cue:b.cue"}, Action::run, "a.cue:b.cue", ""},
        {{"--help"}, Action::help, std::nullopt, ""},
        {{"-h"}, Action::help, std::nullopt, ""},
        {{"--version"}, Action::version, std::nullopt, ""},
        {{"--version", "--help"}, Action::help, std::nullopt, ""},
        {{"--", "-odd.cue"}, Action::run, "-odd.cue", ""},
        {{"-"}, Action::run, "-", ""},
        {{"--verbose"}, Action::usageError, std::nullopt, "unknown option '--verbose'"},
        {{"-platform", "offscreen"}, Action::usageError, std::nullopt, "unknown option '-platform'"},
        {{"a.cue", "b.cue"}, Action::usageError, "a.cue", "only one SOURCE may be given"},
        {{"--disc-info"}, Action::discInfo, std::nullopt, ""},
        {{"--disc-info", "album.cue"}, Action::discInfo, "album.cue", ""},
        {{"--disc-info", "--help"}, Action::help, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.source, c.source);
        EXPECT_EQ(line.error, c.error);
    }
}

TEST(CommandLine, TheHelpStartsWithTheUsageLineAndNamesEverySourceAndVariable)
{
    const std::string help = helpText();
    EXPECT_EQ(help.rfind(usageLine() + "\n", 0), 0u);
    for (const char* word : {"auto", "virtual", "/dev/sr0", ".cue", "folder", ".flac", "SPINDL_CDAUDIO", "SPINDL_AUDIO=none", "--version", "--disc-info",
                             "SPINDL_LOOKUP=off", "SPINDL_MUSICBRAINZ_URL", "SPINDL_COVERART_URL"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    EXPECT_EQ(usageLine().find('\n'), std::string::npos);
}

} // namespace
} // namespace spindl::app
