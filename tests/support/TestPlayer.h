#pragma once

// What every handler test builds on: a started player on the headless
// toolkit whose device calls are logged with their simulated time. The
// readings of the window and the expected commands come with it.

#include "tests/support/Expected.h"
#include "tests/support/Readings.h"
#include "tools/headless_player/HeadlessPlayer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace spindl::test {

// One device call as the drive received it, and when.
struct LoggedCall {
    Milliseconds at;
    std::string command;
    bool replyWanted = false;
    std::uint32_t result = 0;
    std::string reply;
};
using CallLog = std::vector<LoggedCall>;

// The player a while after a play mode sent a play command.
struct PlaySample {
    int track;        // the drive's current track
    std::string mode; // the drive's mode
    std::vector<int> redCells;
    std::string diskStatus; // the caption of lblds
    friend bool operator==(const PlaySample&, const PlaySample&) = default;
};
// A play mode's track as a sample shows it while the track plays.
PlaySample playing(int track);
void PrintTo(const PlaySample& sample, std::ostream* out);

// Whether the status refresh goes on after start-up. Stopped, the log holds
// only what the handlers under test send (and whatever starts it again).
enum class Refresh { running, stopped };

// A whole player on the headless toolkit, started, its log emptied:
//
//   TestPlayer p{{"4:12", "3:30", "5:01"}};
//   p.toolkit.click(p.form.Command1);
//   EXPECT_EQ(p.takeCommands(), playAction());
class TestPlayer {
public:
    explicit TestPlayer(HeadlessPlayer::Setup setup = {}, Refresh refresh = Refresh::running);
    // One disc by its track lengths ("m:ss"); the random source hands out
    // `randomValues` in turn.
    explicit TestPlayer(const std::vector<std::string_view>& trackLengths, std::vector<double> randomValues = {0.5},
                        Refresh refresh = Refresh::running);
    TestPlayer(const TestPlayer&) = delete;
    TestPlayer& operator=(const TestPlayer&) = delete;

    HeadlessPlayer player;
    Form1& form = player.form;
    HeadlessToolkit& toolkit = player.toolkit;
    VirtualDrive& drive = player.drive;
    ScriptedMci& scripted = player.scripted;

    // The device calls since start-up or the last clearLog / takeCommands.
    const CallLog& log() const { return log_; }
    Commands commands() const;
    // The command texts of the log, and empties it.
    Commands takeCommands();
    void clearLog() { log_.clear(); }
    // Called with every call as it is logged.
    std::function<void(const LoggedCall&)> onCall;

    Milliseconds now() const { return player.clock.now(); }
    // The drive's current track, asked past the log.
    int currentTrack();

    // Stops, goes to `track` by its cell and plays it from its start; the
    // log is emptied afterwards.
    void playTrack(int track);
    // Presses `button` and releases it `heldFor` later, as a user holding
    // it; returns when the press has been handled.
    void hold(CommandButton& button, Milliseconds heldFor);
    // Lets time pass in steps of 250 ms until `done` holds; false when
    // `limit` passes first.
    bool advanceUntil(const std::function<bool()>& done, Milliseconds limit);
    // The same, taking a sample `after` each play command is sent.
    bool advanceUntil(const std::function<bool()>& done, Milliseconds limit, Milliseconds after,
                      std::vector<PlaySample>& samples);

private:
    CallLog log_;
};

// n tracks, each `length` long ("m:ss").
std::vector<std::string_view> sameLengths(int n, std::string_view length);
// A track length "m:ss" as a duration.
Milliseconds trackLength(std::string_view length);

Commands commandsOf(const CallLog& log);
// The play commands ("play cdaudio ...") of `log`.
CallLog playsOf(const CallLog& log);
// Expects each of `plays` within `slack` after the one before it has played
// its track of `lengths` (the first within `slack` of `from`); returns when
// the last track ends.
Milliseconds expectBackToBack(const CallLog& plays, const std::vector<Milliseconds>& lengths, Milliseconds from,
                              Milliseconds slack);
// The argument of the first "seek cdaudio to " among `commands`.
std::optional<std::string> seekTarget(const Commands& commands);
bool startsWith(std::string_view text, std::string_view prefix);

} // namespace spindl::test
