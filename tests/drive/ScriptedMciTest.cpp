/*
 * Checks the rules of a ScriptedMci: fail() answers commands by prefix, reply() answers one exact
 * text, and a command without a live rule goes on to the next service. The fixture chains the fake
 * to a recorder and the recorder to a simulated drive, so a test can tell a scripted answer from a
 * real one by its text and by what the recorder logged. Rules may carry a count and are used up
 * call by call, which makes the order of the sends part of each test. The last test runs the same
 * rules inside a HeadlessPlayer, where time is what counts.
 */
#include "DriveTestSupport.h"
#include "bindings/headless/RecordingMci.h"
#include "bindings/headless/ScriptedMci.h"
#include "tools/headless_player/HeadlessPlayer.h"

#include <cstring>
#include <string>
#include <utility>

namespace spindl {
namespace {

using namespace drive_test;

// The scripted fake over a recorder over the drive: what the recorder sees
// is what was passed on.
class Scripted : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opened through the whole chain so that the drive answers later commands; the log is then
        // emptied, so the tests see only their own calls.
        send(scripted, "open cdaudio");
        passedOn.clear();
    }

    // The order of these members matters: each is built on the one above it and is destroyed
    // before it.
    SimulatedClock clock;
    VirtualDrive drive{clock, {twelveTracks()}, instant()};
    RecordingMci passedOn{drive};
    ScriptedMci scripted{passedOn};
};

TEST_F(Scripted, FailsTheNextCommandsWithAPrefixThenPassesThemOn)
{
    // The count falls only on a match: the first query fails, the mode query passes on and costs
    // nothing, the second query fails, and the third reaches the drive and gets "12".
    scripted.fail("status cdaudio n", 2);
    const auto first = send(scripted, "status cdaudio number of tracks");
    EXPECT_EQ(first.result, ScriptedMci::scriptedFailure);
    EXPECT_EQ(first.reply, "");
    EXPECT_EQ(send(scripted, "status cdaudio mode").reply, "stopped"); // another command passes on
    EXPECT_EQ(send(scripted, "status cdaudio number of tracks").result, ScriptedMci::scriptedFailure);
    EXPECT_EQ(send(scripted, "status cdaudio number of tracks").reply, "12");
    EXPECT_EQ(passedOn.commands(),
              (std::vector<std::string>{"status cdaudio mode", "status cdaudio number of tracks"}));
}

TEST_F(Scripted, FailsForeverWithoutACount)
{
    scripted.fail("play");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(send(scripted, "play cdaudio").result, ScriptedMci::scriptedFailure);
    EXPECT_TRUE(passedOn.calls().empty());
    EXPECT_EQ(drive.mode(), "stopped");
}

TEST_F(Scripted, AScriptedFailureWithoutAReplyAreaWritesNothing)
{
    scripted.fail("stop");
    // Neither a null area with a length nor an area with length 0 may be written to; the failure
    // code comes back all the same.
    EXPECT_EQ(scripted.mciSendString("stop cdaudio", nullptr, 1024, 0), ScriptedMci::scriptedFailure);
    char area[2] = {'#', '#'};
    EXPECT_EQ(scripted.mciSendString("stop cdaudio", area, 0, 0), ScriptedMci::scriptedFailure);
    EXPECT_EQ(area[0], '#');
}

TEST_F(Scripted, RepliesToTheExactCommandAndALaterRuleReplaces)
{
    scripted.reply("status cdaudio mode", "seeking");
    EXPECT_EQ(send(scripted, "status cdaudio mode").reply, "seeking");
    // Rules compare the text exactly, so a trailing space or other letter case misses the rule,
    // while the drive itself still understands both commands.
    EXPECT_EQ(send(scripted, "status cdaudio mode ").reply, "stopped"); // not the same text
    EXPECT_EQ(send(scripted, "STATUS CDAUDIO MODE").reply, "stopped");
    scripted.reply("status cdaudio mode", "PLAYING");
    EXPECT_EQ(send(scripted, "status cdaudio mode").reply, "PLAYING");
    EXPECT_EQ(passedOn.commands(), (std::vector<std::string>{"status cdaudio mode ", "STATUS CDAUDIO MODE"}));
}

TEST_F(Scripted, RepliesAsOftenAsCountedThenPassesOn)
{
    scripted.reply("status cdaudio mode", "seeking", 2);
    EXPECT_EQ(send(scripted, "status cdaudio mode").reply, "seeking");
    EXPECT_EQ(scripted.mciSendString("status cdaudio mode", nullptr, 0, 0), 0u); // counts without a reply area
    EXPECT_EQ(send(scripted, "status cdaudio mode").reply, "stopped");
    scripted.reply("status cdaudio mode", "paused", 0); // nothing to count: no rule
    EXPECT_EQ(send(scripted, "status cdaudio mode").reply, "stopped");

    scripted.reply("status cdaudio number of tracks", "x");
    // Had the first rule's unlimited count survived, the second query below would get "y" again
    // instead of the drive's "12".
    scripted.reply("status cdaudio number of tracks", "y", 1); // the count replaces the rule's too
    EXPECT_EQ(send(scripted, "status cdaudio number of tracks").reply, "y");
    EXPECT_EQ(send(scripted, "status cdaudio number of tracks").reply, "12");
}

TEST_F(Scripted, AFailureRuleComesBeforeAReplyRule)
{
    scripted.reply("status cdaudio mode", "seeking");
    // Both rules match the mode query. The failure wins and is used up by one call, which leaves
    // the reply rule, still unspent, to answer the next.
    scripted.fail("status", 1);
    EXPECT_EQ(send(scripted, "status cdaudio mode").result, ScriptedMci::scriptedFailure);
    EXPECT_EQ(send(scripted, "status cdaudio mode").reply, "seeking");
}

TEST_F(Scripted, AScriptedReplyStaysWithinTheReplyLength)
{
    // send() offers 1024 bytes, so 1023 characters and the NUL just fit; one character more
    // overflows and leaves an empty reply.
    const std::string longest(1023, 'x');
    scripted.reply("a", longest);
    scripted.reply("b", longest + "y");
    EXPECT_EQ(send(scripted, "a").reply, longest);
    EXPECT_EQ(send(scripted, "b").result, mci_error::paramOverflow);
    EXPECT_EQ(send(scripted, "b").reply, "");

    scripted.reply("c", "seeking");
    char area[12];
    std::memset(area, '#', sizeof area);
    // "seeking" needs 8 bytes with its NUL, so 7 are too few: only an empty string is written at
    // area[2]. Starting at offset 2 leaves filler on both sides to show a stray write.
    EXPECT_EQ(scripted.mciSendString("c", area + 2, 7, 0), mci_error::paramOverflow);
    EXPECT_EQ(area[2], '\0');
    EXPECT_EQ(std::string(area + 3, 9), std::string(9, '#'));
    EXPECT_EQ(area[0], '#');
    // With 8 bytes the text and its NUL fill area[2] to area[9], so area[10] is the first byte
    // that must stay '#'.
    EXPECT_EQ(scripted.mciSendString("c", area + 2, 8, 0), 0u);
    EXPECT_STREQ(area + 2, "seeking");
    EXPECT_EQ(area[10], '#');
    // Without a reply area there is nothing to overflow, so the rule succeeds.
    EXPECT_EQ(scripted.mciSendString("c", nullptr, 0, 0), 0u);
}

TEST_F(Scripted, TheModePacingHintIsTheDrivesUnlessARuleAnswersTheModeQuery)
{
    using namespace std::chrono_literals;
    // A play of two seconds, from 0:10 to 0:12, keeps the mode unchanged for 2000 ms; the rig has
    // no latency, so the clock stands still throughout the test.
    send(scripted, "play cdaudio from 00:10:00 to 00:12:00");
    EXPECT_EQ(passedOn.modeSteadyFor(), 2000ms);
    // Neither of these two rules can answer "status cdaudio mode": the prefix differs at its last
    // letter and the reply is for another text.
    scripted.fail("status cdaudio n");
    scripted.reply("status cdaudio position", "00:00:00");
    EXPECT_EQ(scripted.modeSteadyFor(), 2000ms);

    scripted.reply("status cdaudio mode", "seeking");
    EXPECT_EQ(scripted.modeSteadyFor(), 0ms);

    ScriptedMci failing{passedOn};
    // This prefix does match the mode query, so the hint is 0 until the one failure is spent by
    // the send below; then the drive's own hint shows again.
    failing.fail("status cdaudio mo", 1);
    EXPECT_EQ(failing.modeSteadyFor(), 0ms);
    send(failing, "status cdaudio mode");
    EXPECT_EQ(failing.modeSteadyFor(), 2000ms);
}

TEST_F(Scripted, PassesANullCommandOn)
{
    EXPECT_EQ(scripted.mciSendString(nullptr, nullptr, 0, 0), mci_error::unrecognizedCommand);
    EXPECT_EQ(passedOn.calls().size(), 1u);
}

// In a whole player an answer by rule costs the drive's latency, as the
// drive's own answers do: a loop that polls a scripted reply moves the
// simulated clock on, and a wait bound in time ends.
TEST(ScriptedInAPlayer, AnswersByRuleCostTheDrivesLatency)
{
    HeadlessPlayer::Setup setup;
    setup.drive.latency = Milliseconds(3);
    HeadlessPlayer player(std::move(setup));
    player.scripted.reply("status cdaudio mode", "playing");
    player.scripted.fail("status cdaudio position");

    struct Call {
        const char* command;
        bool replyWanted;
    };
    // The first four calls are answered by rule, with and without a reply area; the last has no
    // rule and shows the drive's own cost, the same 3 ms.
    for (const Call& call :
         {Call{"status cdaudio mode", true}, Call{"status cdaudio mode", false}, Call{"status cdaudio position", true},
          Call{"status cdaudio position", false}, Call{"status cdaudio number of tracks", true}}) {
        SCOPED_TRACE(std::string(call.command) + (call.replyWanted ? ", reply wanted" : ", no reply"));
        char area[64];
        // Taken anew for each call, so that every answer is measured alone and not as part of a
        // running total.
        const Milliseconds before = player.clock.now();
        player.recorder.mciSendString(call.command, call.replyWanted ? area : nullptr, call.replyWanted ? 64 : 0, 0);
        EXPECT_EQ(player.clock.now() - before, Milliseconds(3));
    }
}

} // namespace
} // namespace spindl
