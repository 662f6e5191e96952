#pragma once

// What every handler test builds on: a started player on the headless
// toolkit whose device calls are logged with their simulated time, and the
// readings the tests compare.

#include "bindings/headless/HeadlessPlayer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace spindl::test {

using Commands = std::vector<std::string>;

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
    int track;  // the drive's current track
    std::string mode;  // the drive's mode
    std::vector<int> redCells;
    std::string diskStatus;  // the caption of lblds
    friend bool operator==(const PlaySample&, const PlaySample&) = default;
};
// A play mode's track as a sample shows it while the track plays.
PlaySample playing(int track);
void PrintTo(const PlaySample& sample, std::ostream* out);

// The state of controls by name: "on" or "off" for a button (enabled) and a
// timer (running); "shown: CAPTION" or "hidden" for a label.
using States = std::map<std::string, std::string>;

// Whether the status refresh goes on after start-up. Stopped, the log holds
// only what the handlers under test send (and whatever starts it again).
enum class Refresh { running, stopped };

// A whole player on the headless toolkit, started, its log emptied:
//
//   TestPlayer p{{"4:12", "3:30", "5:01"}};
//   p.toolkit.click(p.form.Command1);
//   EXPECT_EQ(p.takeCommands(), playAction);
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

// Readings of the window.
// Every button and timer, and the status and mode labels (see States).
States states(const Form1& form);
// What start-up leaves: stopped, the refresh running, no mode.
States afterStartUp();
// `base` with the entries of `changes` replaced; a name `base` lacks fails
// the test.
States with(States base, const States& changes);
// The cells shown; a cell whose box and label disagree fails the test.
std::vector<int> shownCells(const Form1& form);
// The cells whose digits are red.
std::vector<int> redCells(const Form1& form);
// Cells 0 to n - 1.
std::vector<int> firstCells(int n);
// Positions 1 to `count` of a program or shuffle list.
std::vector<int> entries(const PlayerState::TrackList& list, int count);

// The error reports among the boxes shown so far.
std::size_t errorBoxes(const HeadlessToolkit& toolkit);

// n tracks, each `length` long ("m:ss").
std::vector<std::string_view> sameLengths(int n, std::string_view length);
// A track length "m:ss" as a duration.
Milliseconds trackLength(std::string_view length);
// Expects each of `plays` within `slack` after the one before it has played
// its track of `lengths` (the first within `slack` of `from`); returns when
// the last track ends.
Milliseconds expectBackToBack(const CallLog& plays, const std::vector<Milliseconds>& lengths, Milliseconds from,
                              Milliseconds slack);

Commands commandsOf(const CallLog& log);
// The play commands ("play cdaudio ...") of `log`.
CallLog playsOf(const CallLog& log);
// The argument of the first "seek cdaudio to " among `commands`.
std::optional<std::string> seekTarget(const Commands& commands);
bool startsWith(std::string_view text, std::string_view prefix);
Commands operator+(Commands first, const Commands& second);

// What the handlers send, as the tests expect it.
// Play: the time format, play, the disc's length and track count.
extern const Commands playAction;
// The stop action with the drive on `track`.
Commands stopAction(int track);
// One tick of the status refresh with the drive on `track`.
Commands refreshTick(int track);
// Going to `track` by its cell, the drive not playing.
Commands goToTrack(int track);
// The cue line showing `tracks`.
std::string cueLine(const std::vector<int>& tracks);
// A play mode's play of `track`: to the start of the next track, the disc's
// last one to the end of the disc.
std::string modePlay(int track, int trackCount);

} // namespace spindl::test
