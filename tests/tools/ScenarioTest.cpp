/*
 * Feeds short scenario texts to runScenario and checks the transcript it returns or the
 * ScenarioError it throws. The example scenarios are compared whole with the .expected file beside
 * each. Scripts written inline are instead searched for single transcript lines, so they pin only
 * the behaviour they name.
 */
#include "tools/scenario/Scenario.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace spindl {
namespace {

// A file that cannot be opened gives an empty string, not an error, so callers have to check for
// that themselves.
std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The example scenarios run as they stand and give their recorded transcripts.
TEST(Scenario, ExamplesGiveTheirGoldenTranscripts)
{
    const std::string folder = std::string(SPINDL_SOURCE_DIR) + "/tools/scenario/examples/";
    for (const char* name : {"track-click", "search-forward"}) {
        const std::string expected = readFile(folder + name + ".expected");
        // Stops at a missing or empty recording, which would otherwise show up only as a
        // transcript mismatch.
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(runScenario(readFile(folder + name + ".scn")), expected) << name;
    }
}

TEST(Scenario, RulesAndDumpsShowInTheTranscript)
{
    const std::string transcript = runScenario("disc 3:00 4:00\n"
                                               "reply \"status cdaudio length\" \"0\"\n"
                                               "fail \"status cdaudio current track\" 1\n"
                                               "start\n"
                                               "keyclick lbl1(1)\n"
                                               "dump\n");
    // The refused query is logged with its error code and an empty reply.
    EXPECT_NE(transcript.find("mci reply \"status cdaudio current track\" -> 277 \"\"\n"), std::string::npos);
    EXPECT_NE(transcript.find("box \"Error\" \"Something is Wrong.\"\n"), std::string::npos);
    EXPECT_NE(transcript.find("mci reply \"seek cdaudio to 0\""), std::string::npos);
    EXPECT_NE(transcript.find("Label3 caption=\"CD Length:   \" visible=1 color=#FFFF00\n"), std::string::npos);
    // Cell indexes start at 0, so lbl1(1) is track 2. On this two-track disc lbl1(2) keeps its
    // caption but stays hidden.
    EXPECT_NE(transcript.find("lbl1(1) caption=\" 2\" visible=1 color=#FF0000\n"), std::string::npos);
    EXPECT_NE(transcript.find("lbl1(2) caption=\" 3\" visible=0 color=#FFFF00\n"), std::string::npos);
    EXPECT_NE(transcript.find("Timer2 enabled=0\n"), std::string::npos);
    EXPECT_NE(transcript.find("ProgramList=0 0 0"), std::string::npos);
    EXPECT_NE(transcript.find("RepeatStart=\"\"\nRepeatEnd=\"\"\nend\n"), std::string::npos);
}

TEST(Scenario, AnEmptyTrayAndACountedReply)
{
    const std::string transcript = runScenario("disc\n"
                                               "reply \"status cdaudio mode\" \"seeking\" 1\n"
                                               "start\n"
                                               "click Command11\n"
                                               "click Command11\n");
    EXPECT_NE(transcript.find("mci reply \"status cdaudio number of tracks\" -> 284 \"\"\n"), std::string::npos);
    const auto seeking = transcript.find("mci reply \"status cdaudio mode\" -> 0 \"seeking\"\n");
    ASSERT_NE(seeking, std::string::npos);
    // The search starts at the "seeking" line, so the drive's own answer must come after it: the
    // count of 1 is used up by the first query.
    EXPECT_NE(transcript.find("mci reply \"status cdaudio mode\" -> 0 \"open\"\n", seeking), std::string::npos);
}

TEST(Scenario, InputToADisabledControlDoesNothing)
{
    // Pause is disabled after start-up.
    const std::string transcript = runScenario("disc 3:00\nstart\nclick Command2\n");
    // The click is still a valid line, so the run completes; only the absent command shows it had
    // no effect.
    EXPECT_EQ(transcript.find("pause cdaudio"), std::string::npos);
}

TEST(Scenario, BadLinesAreRefusedWithTheirLineNumber)
{
    const struct {
        const char* scenario;
        int line;
    } cases[] = {
        {"start\nfrobnicate\n", 2},
        {"start\nclick Command99\n", 2},
        {"disc 3:00\nstart\ndisc 4:00\n", 3},
        {"disc 3:75\n", 1},
        {"advance -5\n", 1},
        {"fail \"open cdaudio\n", 1},
        {"reply \"a\"\n", 1},
        {"start\nstart\n", 2},
        {"at 100\n", 1},
    };
    for (const auto& c : cases) {
        try {
            runScenario(c.scenario);
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.scenario;
        } catch (const ScenarioError& error) {
            EXPECT_EQ(error.line, c.line) << c.scenario;
        }
    }
}

TEST(Scenario, QuotingEscapesWhatWouldBreakALine)
{
    // The raw string holds its backslashes literally: the line feed becomes backslash and n, and
    // the byte 0xC5 becomes four characters.
    EXPECT_EQ(quoted("a\"b\\c\rd\ne\xC5"), R"("a\"b\\c\rd\ne\xC5")");
}

} // namespace
} // namespace spindl
