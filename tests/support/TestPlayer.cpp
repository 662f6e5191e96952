#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <stdexcept>
#include <utility>

namespace spindl::test {

TestPlayer::TestPlayer(HeadlessPlayer::Setup setup, Refresh refresh) : player(std::move(setup))
{
    // The recorder's own log is emptied at every call: this log is the one.
    player.recorder.onCall = [this](const RecordingMci::Call& call) {
        log_.push_back({now(), call.command, call.replyWanted, call.result, call.reply});
        player.recorder.clear();
        if (onCall) onCall(log_.back());
    };
    player.start();
    if (refresh == Refresh::stopped) form.Timer1.setEnabled(false);
    clearLog();
}

TestPlayer::TestPlayer(const std::vector<std::string_view>& trackLengths, std::vector<double> randomValues,
                       Refresh refresh)
    : TestPlayer(HeadlessPlayer::Setup{{Disc::fromLengths(trackLengths)}, {}, std::move(randomValues)}, refresh)
{
}

Commands TestPlayer::commands() const
{
    return commandsOf(log_);
}

Commands TestPlayer::takeCommands()
{
    Commands texts = commands();
    clearLog();
    return texts;
}

int TestPlayer::currentTrack()
{
    char reply[64] = {};
    const auto result = drive.mciSendString("status cdaudio current track", reply, sizeof reply, 0);
    const std::string_view text(reply);
    int track = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), track);
    if (result != 0 || error != std::errc{} || end != text.data() + text.size())
        ADD_FAILURE() << "the drive reports no current track: " << result << " \"" << text << "\"";
    return track;
}

void TestPlayer::playTrack(int track)
{
    toolkit.click(form.Command5);
    toolkit.click(form.lbl1[track - 1]);
    toolkit.click(form.Command1);
    EXPECT_EQ(drive.mode(), "playing");
    EXPECT_EQ(currentTrack(), track);
    clearLog();
}

void TestPlayer::hold(CommandButton& button, Milliseconds heldFor)
{
    toolkit.at(heldFor, [this, &button] { toolkit.release(button); });
    toolkit.press(button);
}

bool TestPlayer::advanceUntil(const std::function<bool()>& done, Milliseconds limit)
{
    const Milliseconds end = now() + limit;
    while (!done()) {
        if (now() >= end) return false;
        toolkit.advance(Milliseconds(250));
    }
    return true;
}

bool TestPlayer::advanceUntil(const std::function<bool()>& done, Milliseconds limit, Milliseconds after,
                              std::vector<PlaySample>& samples)
{
    // The plays still to sample, by the time they were sent.
    std::vector<Milliseconds> sent;
    const auto watch = onCall;
    onCall = [&](const LoggedCall& call) {
        if (startsWith(call.command, "play cdaudio")) sent.push_back(call.at);
        if (watch) watch(call);
    };
    const bool finished = advanceUntil(
        [&] {
            while (samples.size() < sent.size() && now() >= sent[samples.size()] + after)
                samples.push_back({currentTrack(), drive.mode(), redCells(form), form.lblds.caption()});
            return done();
        },
        limit);
    onCall = watch;
    return finished;
}

std::vector<int> redCells(const Form1& form)
{
    std::vector<int> red;
    for (int cell = 0; cell < Form1::trackCells; ++cell)
        if (form.lbl1[cell].foreColor() == colors::red) red.push_back(cell);
    return red;
}

States states(const Form1& form)
{
    States result;
    for (const CommandButton* button :
         {&form.Command1, &form.Command2, &form.Command3, &form.Command4, &form.Command5, &form.Command6,
          &form.Command7, &form.Command8, &form.Command9, &form.Command10, &form.Command11, &form.cmd_rand,
          &form.cmd_shuf, &form.cmd_prog, &form.cmd_rep})
        result[button->name()] = button->enabled() ? "on" : "off";
    for (const Timer* timer : {&form.Timer1, &form.Timer2, &form.Timer3, &form.ShuffleTimer})
        result[timer->name()] = timer->enabled() ? "on" : "off";
    for (const Label* label :
         {&form.lblds, &form.lbldoor, &form.lbl_rand, &form.lbl_shuf, &form.lbl_prog, &form.lbl_cue, &form.lbl_rep})
        result[label->name()] = label->visible() ? "shown: " + label->caption() : "hidden";
    return result;
}

std::vector<int> shownCells(const Form1& form)
{
    std::vector<int> shown;
    for (int cell = 0; cell < Form1::trackCells; ++cell) {
        const bool box = form.Picture1[cell].visible();
        EXPECT_EQ(form.lbl1[cell].visible(), box) << "cell " << cell;
        if (box) shown.push_back(cell);
    }
    return shown;
}

std::vector<int> firstCells(int n)
{
    std::vector<int> cells;
    for (int cell = 0; cell < n; ++cell) cells.push_back(cell);
    return cells;
}

std::vector<int> entries(const PlayerState::TrackList& list, int count)
{
    std::vector<int> found;
    for (int position = 1; position <= count; ++position) found.push_back(list[static_cast<std::size_t>(position)]);
    return found;
}

States afterStartUp()
{
    return {
        {"Command1", "on"},   {"Command2", "off"},  {"Command3", "off"},  {"Command4", "on"},
        {"Command5", "on"},   {"Command6", "on"},   {"Command7", "on"},   {"Command8", "off"},
        {"Command9", "off"},  {"Command10", "on"},  {"Command11", "on"},  {"cmd_rand", "on"},
        {"cmd_shuf", "on"},   {"cmd_prog", "on"},   {"cmd_rep", "on"},    {"Timer1", "on"},
        {"Timer2", "off"},    {"Timer3", "off"},    {"ShuffleTimer", "off"},
        {"lblds", "shown: Disk Status: Stopped"},   {"lbldoor", "hidden"},  {"lbl_rand", "hidden"},
        {"lbl_shuf", "hidden"},  {"lbl_prog", "hidden"},  {"lbl_cue", "hidden"},  {"lbl_rep", "hidden"},
    };
}

States with(States base, const States& changes)
{
    for (const auto& [name, state] : changes) {
        const auto entry = base.find(name);
        if (entry == base.end()) {
            ADD_FAILURE() << "no state named " << name;
            continue;
        }
        entry->second = state;
    }
    return base;
}

std::size_t errorBoxes(const HeadlessToolkit& toolkit)
{
    std::size_t count = 0;
    for (const auto& box : toolkit.messageBoxes()) count += box.title == "Error" && box.text == "Something is Wrong.";
    return count;
}

std::vector<std::string_view> sameLengths(int n, std::string_view length)
{
    return std::vector<std::string_view>(static_cast<std::size_t>(n), length);
}

Milliseconds trackLength(std::string_view length)
{
    const auto disc = Disc::fromLengths({length});
    if (!disc) throw std::invalid_argument("a track length must read m:ss");
    return Milliseconds(disc->trackFrames.at(0) * 1000 / Disc::framesPerSecond);
}

Milliseconds expectBackToBack(const CallLog& plays, const std::vector<Milliseconds>& lengths, Milliseconds from,
                              Milliseconds slack)
{
    EXPECT_EQ(plays.size(), lengths.size());
    Milliseconds previousEnd = from;
    for (std::size_t i = 0; i < plays.size() && i < lengths.size(); ++i) {
        EXPECT_GE(plays[i].at, previousEnd) << plays[i].command;
        EXPECT_LE(plays[i].at, previousEnd + slack) << plays[i].command;
        previousEnd = plays[i].at + lengths[i];
    }
    return previousEnd;
}

PlaySample playing(int track)
{
    return {track, "playing", {track - 1}, "Disk Status: Playing"};
}

void PrintTo(const PlaySample& sample, std::ostream* out)
{
    *out << "track " << sample.track << ", " << sample.mode << ", red cells " << ::testing::PrintToString(sample.redCells)
         << ", \"" << sample.diskStatus << "\"";
}

Commands commandsOf(const CallLog& log)
{
    Commands texts;
    texts.reserve(log.size());
    for (const LoggedCall& call : log) texts.push_back(call.command);
    return texts;
}

CallLog playsOf(const CallLog& log)
{
    CallLog found;
    for (const LoggedCall& call : log)
        if (startsWith(call.command, "play cdaudio")) found.push_back(call);
    return found;
}

std::optional<std::string> seekTarget(const Commands& commands)
{
    constexpr std::string_view seek = "seek cdaudio to ";
    for (const auto& command : commands)
        if (startsWith(command, seek)) return command.substr(seek.size());
    return std::nullopt;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

Commands operator+(Commands first, const Commands& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const Commands playAction{"set cdaudio time format tmsf", "play cdaudio", "status cdaudio length",
                          "status cdaudio number of tracks"};

Commands stopAction(int track)
{
    return {"stop cdaudio", "status cdaudio current track", "seek cdaudio to " + std::to_string(track),
            "status cdaudio length", "status cdaudio number of tracks"};
}

Commands refreshTick(int track)
{
    return {"status cdaudio current track", "status cdaudio length track " + std::to_string(track),
            "status cdaudio position", "status cdaudio mode"};
}

Commands goToTrack(int track)
{
    return {"status cdaudio number of tracks", "status cdaudio mode", "stop cdaudio",
            "seek cdaudio to " + std::to_string(track)};
}

std::string cueLine(const std::vector<int>& tracks)
{
    std::string cue = "C u e: ";
    for (int track : tracks) cue += " " + std::to_string(track);
    return cue;
}

std::string modePlay(int track, int trackCount)
{
    const std::string from = "play cdaudio from " + std::to_string(track);
    return track == trackCount ? from : from + " to " + std::to_string(track + 1) + ":00:00:00";
}

} // namespace spindl::test
