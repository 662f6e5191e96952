/*
 * Wraps a started headless player so that each device call its recorder reports lands in one log,
 * stamped with the simulated time. The constructor hooks the recorder before the start and empties
 * the log after it, so a test sees only what came later. The driving methods click, press or let
 * simulated time pass, while the free functions at the end pick commands and play times out of
 * such logs. Direct questions to the drive stay out of the log.
 */
#include "tests/support/TestPlayer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <stdexcept>
#include <utility>

namespace spindl::test {

namespace {

DiscToc disc(const std::vector<std::string_view>& trackLengths)
{
    auto made = tocOfLengths(trackLengths);
    if (!made) throw std::invalid_argument("track lengths must read m:ss");
    return *made;
}

} // namespace

// Tracks count from 1 and cells from 0, so playing(3) expects red cell 2.
PlaySample playing(int track)
{
    return {track, "playing", {track - 1}, "Disk Status: Playing"};
}

void PrintTo(const PlaySample& sample, std::ostream* out)
{
    *out << "track " << sample.track << ", " << sample.mode << ", red cells "
         << ::testing::PrintToString(sample.redCells) << ", \"" << sample.diskStatus << "\"";
}

TestPlayer::TestPlayer(HeadlessPlayer::Setup setup, Refresh refresh) : player(std::move(setup))
{
    // The recorder's own log is emptied at every call: this log is the one.
    player.recorder.onCall = [this](const RecordingMci::Call& call) {
        // Copied before the recorder is cleared, so nothing is read from `call` afterwards. The
        // hook below gets a reference into log_, which clearing or growing the log would
        // invalidate.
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
    : TestPlayer(HeadlessPlayer::Setup{{disc(trackLengths)}, {}, std::move(randomValues)}, refresh)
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
    // The whole reply must be a number: "3" gives 3, while "03:00" stops at the colon and fails
    // the test. The failure does not end the call, and a reply without leading digits returns 0.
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
    // Booked before the press, so a press handler that lets simulated time pass can meet the
    // release. `button` is held by reference and must outlive it.
    toolkit.at(heldFor, [this, &button] { toolkit.release(button); });
    toolkit.press(button);
}

bool TestPlayer::advanceUntil(const std::function<bool()>& done, Milliseconds limit)
{
    const Milliseconds end = now() + limit;
    // The condition is tested before the limit, so it can still hold on the last step. With steps
    // from 0 and a limit of 600 ms, the last test comes at 750 ms.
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
            // The sample count doubles as the index of the next play, so `samples` must come in
            // empty. A play not yet due when `done` holds gets no sample.
            while (samples.size() < sent.size() && now() >= sent[samples.size()] + after)
                samples.push_back({currentTrack(), drive.mode(), redCells(form), form.lblds.caption()});
            return done();
        },
        limit);
    // The temporary hook refers to locals of this call, so the earlier one must be back before
    // returning.
    onCall = watch;
    return finished;
}

std::vector<std::string_view> sameLengths(int n, std::string_view length)
{
    return std::vector<std::string_view>(static_cast<std::size_t>(n), length);
}

Milliseconds trackLength(std::string_view length)
{
    // At 75 frames a second, "4:12" is 18900 frames, hence 252000 ms; multiplying first keeps the
    // division from dropping part seconds.
    return Milliseconds(disc({length}).tracks.at(0).length * 1000 / cd::framesPerSecond);
}

Milliseconds expectBackToBack(const CallLog& plays, const std::vector<Milliseconds>& lengths, Milliseconds from,
                              Milliseconds slack)
{
    EXPECT_EQ(plays.size(), lengths.size());
    Milliseconds previousEnd = from;
    for (std::size_t i = 0; i < plays.size() && i < lengths.size(); ++i) {
        EXPECT_GE(plays[i].at, previousEnd) << plays[i].command;
        EXPECT_LE(plays[i].at, previousEnd + slack) << plays[i].command;
        // Counted from the actual start, so delays don't add up: with 500 ms slack, a 10000 ms
        // track started at 200 puts the next between 10200 and 10700.
        previousEnd = plays[i].at + lengths[i];
    }
    return previousEnd;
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
    // substr stops at the end of the text, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace spindl::test
