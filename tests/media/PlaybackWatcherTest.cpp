// The watcher reads what the desktop's media controls show from the
// commands the player sends and the replies it receives, passes every call
// on unchanged and tells only real changes.
#include "bindings/media/PlaybackWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace spindl {

void PrintTo(const PlaybackWatcher::Playback& playback, std::ostream* out)
{
    static const char* const modes[] = {"stopped", "playing", "paused"};
    *out << "{" << modes[static_cast<int>(playback.mode)] << ", track " << playback.track << ", "
         << playback.trackLengthMicroseconds << " us, " << playback.trackCount << " tracks}";
}

namespace {

using Mode = PlaybackWatcher::Mode;
using Playback = PlaybackWatcher::Playback;

// One call: the command, and what the device answers to it.
struct Answer {
    std::string command;
    std::string reply;
    std::uint32_t result = 0;
    // For a mode query: sent as the status refresh sends it, right after its
    // position query (which the case does not list).
    bool byRefresh = true;
};

// The calls as they reach the watcher: the refresh's position query before
// each of its mode queries.
std::vector<Answer> asSent(const std::vector<Answer>& calls)
{
    std::vector<Answer> sent;
    for (const Answer& call : calls) {
        if (call.command == "status cdaudio mode" && call.byRefresh)
            sent.push_back({"status cdaudio position", "01:00:00:00"});
        sent.push_back(call);
    }
    return sent;
}

// A device that answers each call with the next answer in turn and notes
// the command texts it received.
class AnsweringMci final : public MciService {
public:
    explicit AnsweringMci(std::vector<Answer> answers) : answers_(std::move(answers)) {}

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength, std::uint16_t) override
    {
        received.emplace_back(command);
        const Answer& answer = answers_.at(next_++);
        if (reply != nullptr && replyLength > 0) {
            const std::size_t n = std::min<std::size_t>(answer.reply.size(), replyLength - 1u);
            std::memcpy(reply, answer.reply.data(), n);
            reply[n] = '\0';
        }
        return answer.result;
    }

    Milliseconds modeSteadyFor() override { return Milliseconds(1234); }

    std::vector<std::string> received;

private:
    std::vector<Answer> answers_;
    std::size_t next_ = 0;
};

struct Case {
    const char* name;
    std::vector<Answer> calls;
    Playback expected;
    int changesTold;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

constexpr std::int64_t second = 1'000'000;

class PlaybackWatcherReads : public ::testing::TestWithParam<Case> {};

TEST_P(PlaybackWatcherReads, TheRepliesOfTheStatusQueries)
{
    const Case& c = GetParam();
    const std::vector<Answer> calls = asSent(c.calls);
    AnsweringMci device(calls);
    PlaybackWatcher watcher(device);
    std::vector<Playback> told;
    watcher.onChange = [&](const Playback& playback) {
        EXPECT_EQ(playback, watcher.playback()) << "told the value it now has";
        told.push_back(playback);
    };

    for (const Answer& call : calls) {
        std::array<char, 1024> reply;
        reply.fill('#');
        const std::uint32_t result =
            watcher.mciSendString(call.command.c_str(), reply.data(), static_cast<std::uint16_t>(reply.size()), 0);
        EXPECT_EQ(result, call.result) << "the result is passed back";
        EXPECT_EQ(std::string(reply.data()), call.reply) << "the reply is passed back";
    }

    std::vector<std::string> commands;
    for (const Answer& call : calls) commands.push_back(call.command);
    EXPECT_EQ(device.received, commands) << "every call passed on, nothing added";
    EXPECT_EQ(watcher.playback(), c.expected);
    EXPECT_EQ(static_cast<int>(told.size()), c.changesTold);
    for (std::size_t i = 1; i < told.size(); ++i) EXPECT_NE(told[i], told[i - 1]) << "told without a change";
}

const Answer mode(const char* reply, std::uint32_t result = 0)
{
    return {"status cdaudio mode", reply, result};
}
// A mode query of a handler, not of the status refresh.
const Answer handlersMode(const char* reply)
{
    return {"status cdaudio mode", reply, 0, false};
}
const Answer current(const char* reply, std::uint32_t result = 0)
{
    return {"status cdaudio current track", reply, result};
}
const Answer length(int track, const char* reply, std::uint32_t result = 0)
{
    return {"status cdaudio length track " + std::to_string(track), reply, result};
}
const Answer count(const char* reply)
{
    return {"status cdaudio number of tracks", reply};
}
// A command that answers nothing.
const Answer command(const char* text, std::uint32_t result = 0)
{
    return {text, "", result};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackWatcherReads,
    ::testing::Values(
        Case{"Playing", {mode("playing")}, {Mode::playing, 0, 0}, 1},
        Case{"Paused", {mode("paused")}, {Mode::paused, 0, 0}, 1},
        // Anything else the drive says is stopped, "seeking" included.
        Case{"OtherModesAreStopped",
             {mode("playing"), mode("open"), mode("playing"), mode("not ready"), mode("playing"), mode("seeking")},
             {Mode::stopped, 0, 0},
             6},
        Case{"TheSameModeAgainTellsNothing",
             {mode("playing"), mode("playing"), mode("stopped"), mode("stopped")},
             {Mode::stopped, 0, 0},
             2},
        Case{"AFailedQueryTellsNothing", {mode("playing"), mode("", 263)}, {Mode::playing, 0, 0}, 1},
        // A handler asks for the mode before it acts; what it does then is
        // told by its commands.
        Case{"AHandlersOwnModeQueryIsPassedOver",
             {mode("playing"), handlersMode("stopped"), handlersMode("paused")},
             {Mode::playing, 0, 0},
             1},
        // The door opened (a tray pulled by hand, followed by the window's
        // open-door handlers) or moving: nothing plays, whoever asks.
        Case{"AHandlersOpenDoorIsStopped",
             {mode("playing"), handlersMode("open"), mode("paused"), handlersMode("not ready")},
             {Mode::stopped, 0, 0},
             4},
        Case{"TransportCommandsTellWhatTheyDo",
             {command("play cdaudio"), command("pause cdaudio"), command("play cdaudio from 3"),
              command("stop cdaudio"), command("pause cdaudio"), command("play cdaudio"),
              command("seek cdaudio to start")},
             {Mode::stopped, 1, 0},
             6},
        Case{"AFailedCommandTellsNothing",
             {command("play cdaudio", 263), command("set cdaudio time format tmsf"), command("seek cdaudio to 3", 263)},
             {Mode::stopped, 0, 0},
             0},
        // In tmsf a position starts with its track; "seek cdaudio to 3"
        // means minute 3 in the format the device opens in.
        Case{"TheTrackOfASeekOrAPlayInTmsf",
             {command("open cdaudio"), command("seek cdaudio to 3"), command("set cdaudio time format tmsf"),
              command("seek cdaudio to 03:3:6"), current("3"), length(3, "04:12:34"),
              command("play cdaudio from 02:00:05:00 to 02:00:07:30"), command("set cdaudio time format msf"),
              command("seek cdaudio to 5")},
             {Mode::stopped, 2, 0},
             4},
        Case{"ADoorCommandForgetsTheDisc",
             {mode("playing"), current("3"), length(3, "04:12:34"), count("12"), command("set cdaudio door open")},
             {Mode::stopped, 0, 0, 0},
             5},
        Case{"AnOpenOrUnreadyDriveForgetsTheDisc",
             {current("3"), length(3, "04:12:34"), count("12"), handlersMode("not ready"), current("3"), count("12"),
              mode("open")},
             {Mode::stopped, 0, 0, 0},
             7},
        // The stop action reads the current track, then the count: another
        // count is another disc, whose track was read already.
        Case{"AnotherCountForgetsTheLength",
             {count("12"), current("1"), length(1, "04:12:34"), count("10")},
             {Mode::stopped, 1, 0, 10},
             4},
        // The length of 04:12:34 is 252 s and 34 frames of 75.
        Case{"TrackAndItsLength", {current("3"), length(3, "04:12:34")}, {Mode::stopped, 3, 252 * second + 453'333}, 2},
        Case{"TheSameTrackAndLengthAgainTellNothing",
             {current("3"), length(3, "04:12:34"), current("3"), length(3, "04:12:34")},
             {Mode::stopped, 3, 252 * second + 453'333},
             2},
        Case{
            "ANewTrackForgetsTheLength", {current("3"), length(3, "04:12:34"), current("4")}, {Mode::stopped, 4, 0}, 3},
        Case{"TheLengthOfAnotherTrackIsNotTaken", {current("3"), length(4, "04:12:34")}, {Mode::stopped, 3, 0}, 1},
        Case{"TheDiscLengthIsNotATrackLength",
             {current("3"), {"status cdaudio length", "00:51:10"}},
             {Mode::stopped, 3, 0},
             1},
        Case{"ALengthBeforeAnyTrackIsNotTaken", {length(0, "04:12:34")}, {Mode::stopped, 0, 0}, 0},
        Case{"AFailedTrackQueryKeepsTheTrack", {current("3"), current("", 263)}, {Mode::stopped, 3, 0}, 1},
        Case{"AnUnreadableLengthIsUnknown",
             {current("2"), length(2, "04:12:34"), length(2, "4:60:00"), current("3"), length(3, "04:12"),
              length(3, "04:12:34x")},
             {Mode::stopped, 3, 0},
             4},
        Case{"TheTrackCount",
             {{"status cdaudio number of tracks", "12"},
              {"status cdaudio number of tracks", "12"},
              {"status cdaudio number of tracks", "", 263},
              {"status cdaudio number of tracks", "9"}},
             {Mode::stopped, 0, 0, 9},
             2},
        Case{"OtherCommandsTellNothing",
             {command("set cdaudio audio all off"),
              {"status cdaudio position", "03:01:23:45"},
              {"status cdaudio length", "00:51:10"}},
             {Mode::stopped, 0, 0},
             0}),
    [](const auto& info) { return std::string(info.param.name); });

// The desktop asks for the position at any moment: the query goes to the
// device (so the drive's heard position is read), and what the player's own
// queries told stays as it was.
TEST(PlaybackWatcher, AsksForThePositionOfItsOwn)
{
    AnsweringMci device({{"status cdaudio current track", "3"},
                         {"status cdaudio position", "03:01:23:45"},
                         {"status cdaudio position", "bad"},
                         {"status cdaudio position", "", 263}});
    PlaybackWatcher watcher(device);
    int told = 0;
    watcher.onChange = [&](const Playback&) { ++told; };
    std::array<char, 64> reply{};
    watcher.mciSendString("status cdaudio current track", reply.data(), reply.size(), 0);
    told = 0;
    const auto heard = watcher.askPosition();
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->track, 3);
    EXPECT_EQ(heard->microseconds, 83 * second + 600'000);
    EXPECT_EQ(watcher.positionMicroseconds(), 83 * second + 600'000);
    EXPECT_FALSE(watcher.askPosition()) << "an unreadable reply";
    EXPECT_FALSE(watcher.askPosition()) << "a failed query";
    EXPECT_EQ(watcher.positionMicroseconds(), 83 * second + 600'000) << "kept from the last reading";
    EXPECT_EQ(watcher.playback(), (Playback{Mode::stopped, 3, 0}));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(device.received.back(), "status cdaudio position");
}

// A command that moved to another track leaves its length unknown; the
// desktop asks for it once, and a failed query leaves it unknown.
TEST(PlaybackWatcher, AsksForTheLengthOfATrackACommandMovedTo)
{
    AnsweringMci device({{"set cdaudio time format tmsf", ""},
                         {"seek cdaudio to 2", ""},
                         {"status cdaudio length track 2", "03:30:00"},
                         {"play cdaudio from 3", ""},
                         {"status cdaudio length track 3", "", 263}});
    PlaybackWatcher watcher(device);
    int told = 0;
    watcher.onChange = [&](const Playback&) { ++told; };
    std::array<char, 64> reply{};
    const auto send = [&](const char* command) { watcher.mciSendString(command, reply.data(), reply.size(), 0); };

    send("set cdaudio time format tmsf");
    send("seek cdaudio to 2");
    told = 0;
    watcher.askTrackLength();
    EXPECT_EQ(watcher.playback(), (Playback{Mode::stopped, 2, 210 * second}));
    watcher.askTrackLength();
    EXPECT_EQ(device.received.size(), 3u) << "a known length is not asked again";

    send("play cdaudio from 3");
    watcher.askTrackLength();
    EXPECT_EQ(watcher.playback(), (Playback{Mode::playing, 3, 0}));
    EXPECT_EQ(told, 1) << "only the play was told";
    EXPECT_EQ(device.received.back(), "status cdaudio length track 3");
}

TEST(PlaybackWatcher, ReadsThePositionWithinTheTrackWithoutTellingIt)
{
    AnsweringMci device({{"status cdaudio position", "03:01:23:45"}, {"status cdaudio position", "bad"}});
    PlaybackWatcher watcher(device);
    int told = 0;
    watcher.onChange = [&](const Playback&) { ++told; };
    std::array<char, 64> reply{};
    watcher.mciSendString("status cdaudio position", reply.data(), reply.size(), 0);
    EXPECT_EQ(watcher.positionMicroseconds(), 83 * second + 600'000);
    watcher.mciSendString("status cdaudio position", reply.data(), reply.size(), 0);
    EXPECT_EQ(watcher.positionMicroseconds(), 0);
    EXPECT_EQ(told, 0);
}

// Loops that poll the mode through the watcher pace themselves by the
// drive's own hint.
TEST(PlaybackWatcher, PassesTheDrivesPacingHintOn)
{
    AnsweringMci device({});
    PlaybackWatcher watcher(device);
    EXPECT_EQ(watcher.modeSteadyFor(), Milliseconds(1234));
}

// A call without a reply area, or with a reply that fills it without a NUL,
// is passed on and read no further than the area.
TEST(PlaybackWatcher, ReadsNothingPastTheReplyArea)
{
    AnsweringMci device(asSent({mode("playing"), mode("playing")}));
    PlaybackWatcher watcher(device);
    std::array<char, 64> position{};
    watcher.mciSendString("status cdaudio position", position.data(), position.size(), 0);
    EXPECT_EQ(watcher.mciSendString("status cdaudio mode", nullptr, 0, 0), 0u);
    EXPECT_EQ(watcher.playback().mode, Mode::stopped);

    // A one-character area holds the NUL alone.
    watcher.mciSendString("status cdaudio position", position.data(), position.size(), 0);
    char tiny[1] = {'#'};
    watcher.mciSendString("status cdaudio mode", tiny, 1, 0);
    EXPECT_EQ(watcher.playback().mode, Mode::stopped);
    EXPECT_EQ(device.received.size(), 4u);
}

} // namespace
} // namespace spindl
