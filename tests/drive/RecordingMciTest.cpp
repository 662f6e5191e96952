/*
 * Puts a RecordingMci in front of another MciService and checks what it logs of the calls that
 * pass through it. Commands go in at the recorder, reach a simulated drive or a fake with a fixed
 * answer, and the log is then read back through calls() and commands() or watched through onCall.
 * The log keeps growing until clear() empties it, so the expected sizes count from the recorder's
 * creation or its last clear.
 */
#include "DriveTestSupport.h"
#include "bindings/headless/RecordingMci.h"

#include <cstring>
#include <functional>

namespace spindl {
namespace {

using namespace drive_test;

// A service that answers every call with one fixed text, copied without
// regard to the reply length: shows what the recorder reads.
class Careless final : public MciService {
public:
    std::uint32_t mciSendString(const char*, char* reply, std::uint16_t replyLength, std::uint16_t) override
    {
        // Copies at most the 8 letters and never a NUL, so a reply of length 4 is just "abcd" with
        // no terminator to stop a reader.
        if (reply && replyLength > 0) std::memcpy(reply, "abcdefgh", replyLength < 8 ? replyLength : 8);
        return 7;
    }
};

TEST(RecordingMci, LogsCommandFormResultAndReply)
{
    SimulatedClock clock;
    VirtualDrive drive(clock, {twelveTracks()}, instant());
    RecordingMci recorder(drive);

    char area[64];
    recorder.mciSendString("open cdaudio", nullptr, 0, 0);
    recorder.mciSendString("status cdaudio number of tracks", area, sizeof area, 0);
    // An area with length 0 counts as no reply wanted. The area still holds "12" from the call
    // before, so the empty reply expected here also shows that stale text is not logged.
    recorder.mciSendString("status cdaudio mode", area, 0, 0);
    recorder.mciSendString("status cdaudio bogus", area, sizeof area, 0);
    // A null command is logged as an empty string, next to the result the drive gave for it.
    recorder.mciSendString(nullptr, area, sizeof area, 0);

    const auto& calls = recorder.calls();
    ASSERT_EQ(calls.size(), 5u);
    struct Expected {
        const char* command;
        bool replyWanted;
        std::uint32_t result;
        const char* reply;
    };
    const Expected expected[] = {
        {"open cdaudio", false, 0, ""},
        {"status cdaudio number of tracks", true, 0, "12"},
        {"status cdaudio mode", false, 0, ""},
        {"status cdaudio bogus", true, mci_error::unrecognizedKeyword, ""},
        {"", true, mci_error::unrecognizedCommand, ""},
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].command, expected[i].command);
        EXPECT_EQ(calls[i].replyWanted, expected[i].replyWanted);
        EXPECT_EQ(calls[i].result, expected[i].result);
        EXPECT_EQ(calls[i].reply, expected[i].reply);
    }
    EXPECT_EQ(recorder.commands(), (std::vector<std::string>{"open cdaudio", "status cdaudio number of tracks",
                                                             "status cdaudio mode", "status cdaudio bogus", ""}));
    recorder.clear();
    EXPECT_TRUE(recorder.calls().empty());
}

TEST(RecordingMci, ReadsNoReplyPastTheReplyLength)
{
    Careless careless;
    RecordingMci recorder(careless);
    char area[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    // The length passed is half the real area: reading on to a NUL would pick up the '#' filler
    // and then run off the array.
    EXPECT_EQ(recorder.mciSendString("x", area, 4, 0), 7u);
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls()[0].reply, "abcd");
    EXPECT_EQ(recorder.calls()[0].result, 7u);
}

TEST(RecordingMci, TellsTheObserverOfEveryCallAsItIsLogged)
{
    SimulatedClock clock;
    VirtualDrive drive(clock, {twelveTracks()}, instant());
    RecordingMci recorder(drive);
    std::vector<std::string> seen;
    recorder.onCall = [&](const RecordingMci::Call& call) {
        seen.push_back(call.command + " -> " + std::to_string(call.result) + " " + call.reply);
        // The call is already in the log when the observer runs: at the first call both sizes are
        // 1, at the second both are 2.
        EXPECT_EQ(recorder.calls().size(), seen.size());
    };
    send(recorder, "open cdaudio");
    send(recorder, "status cdaudio mode");
    EXPECT_EQ(seen, (std::vector<std::string>{"open cdaudio -> 0 ", "status cdaudio mode -> 0 stopped"}));

    // An observer may clear the log while it is told.
    recorder.onCall = [&](const RecordingMci::Call& call) {
        // Clearing comes before the read of call.command on purpose: the call handed to the
        // observer has to outlive its entry in the log.
        recorder.clear();
        seen.push_back(call.command);
    };
    send(recorder, "status cdaudio current track");
    EXPECT_EQ(seen.back(), "status cdaudio current track");
    EXPECT_TRUE(recorder.calls().empty());
}

} // namespace
} // namespace spindl
