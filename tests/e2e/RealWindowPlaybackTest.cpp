// The real player, started on a disc image in its real window, plays the
// image's own sectors: Play gives track 1 from its INDEX 01, a click on a
// track cell gives that track from its INDEX 01 (not from its pregap), Pause
// gives silence and nothing more is heard until Play, which goes on with the
// very next sample, and the play ends with the disc's last sample. Once for
// a sheet of one BINARY file, once for a sheet of one WAVE file per track
// and once for a folder of FLAC files without a sheet.
// The position the drive reports while paused and at the end is compared
// with what was heard, as the desktop's media controls read it.
//
// The images' samples follow the disc pattern (tests/support/DiscPattern.h),
// so the capture of the sound server's null sink tells exactly which disc
// samples were heard; the disc the images mean is written out below, apart
// from the player's code.
//
// Run through tests/support/with-private-pulse.sh, tests/support/with-xvfb.sh
// and dbus-run-session, which start the servers; the player is driven by
// tests/support/drive-player.sh. The waits are on the window, the media
// controls and the capture's content; their bounds only stop a hang. The
// figures printed are measurements; of them, only the sound heard after
// Pause and the reported positions are bounded.

#include "disc/CueFixture.h"
#include "tests/support/DiscPattern.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PatternCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace spindl {
namespace {

using test::FixtureFile;
using test::FixtureKind;
using test::MonitorRecorder;
using test::Passage;

constexpr std::int64_t rate = cd::sampleRate;
constexpr std::int64_t perSector = cd::samplesPerSector;
constexpr auto hangBound = std::chrono::seconds(60);

// The disc every image means, in sectors: track 1 from 0, track 2 from 750,
// track 3 from 1500 to the lead-out at 1725. In the sheets, tracks 2 and 3
// each have a two-second pregap (INDEX 00 at 600 and at 1350), which is the
// end of the track before.
constexpr std::int64_t track3Start = 1500;
constexpr std::int64_t leadOut = 1725;

struct Image {
    const char* name;
    std::vector<FixtureFile> files; // each stretch the pattern of the disc sectors it is meant to land on
    const char* sheet;              // null: the player is started on the folder
};

const Image images[] = {
    // One file, with a second of filler before track 1's INDEX 01 that is
    // not on the disc and must never be heard.
    {"OneBinaryFileWithPregaps",
     {{"disc.bin", FixtureKind::binary, {{75, -1}, {leadOut, 0}}}},
     "FILE \"disc.bin\" BINARY\n"
     "  TRACK 01 AUDIO\n"
     "    INDEX 00 00:00:00\n"
     "    INDEX 01 00:01:00\n"
     "  TRACK 02 AUDIO\n"
     "    INDEX 00 00:09:00\n"
     "    INDEX 01 00:11:00\n"
     "  TRACK 03 AUDIO\n"
     "    INDEX 00 00:19:00\n"
     "    INDEX 01 00:21:00\n"},
    // Track 2's pregap at the end of the first file, track 3's at the start
    // of its own file.
    {"OneWaveFilePerTrack",
     {{"1.wav", FixtureKind::wav, {{750, 0}}},
      {"2.wav", FixtureKind::wav, {{600, 750}}},
      {"3.wav", FixtureKind::wav, {{375, 1350}}}},
     "FILE \"1.wav\" WAVE\n"
     "  TRACK 01 AUDIO\n"
     "    INDEX 01 00:00:00\n"
     "  TRACK 02 AUDIO\n"
     "    INDEX 00 00:08:00\n"
     "FILE \"2.wav\" WAVE\n"
     "    INDEX 01 00:00:00\n"
     "FILE \"3.wav\" WAVE\n"
     "  TRACK 03 AUDIO\n"
     "    INDEX 00 00:00:00\n"
     "    INDEX 01 00:02:00\n"},
    // A track a file, in natural name order (10 after 2), no pregaps.
    {"AFolderOfFlacFiles",
     {{"1.flac", FixtureKind::flac, {{750, 0}}},
      {"2.flac", FixtureKind::flac, {{750, 750}}},
      {"10.flac", FixtureKind::flac, {{leadOut - track3Start, track3Start}}}},
     nullptr},
};

void PrintTo(const Image& image, std::ostream* out)
{
    *out << image.name;
}

// A point of the window's client area in pixels: twips / 15.
struct Point {
    int x;
    int y;
};

constexpr Point centreOf(int left, int top, int width, int height)
{
    return {(left + width / 2) / 15, (top + height / 2) / 15};
}

constexpr Point playButton = centreOf(1905, 2565, 1830, 600); // Command1
constexpr Point pauseButton = centreOf(4665, 2565, 480, 600); // Command2

// Cell i (track i + 1): the label lbl1(i), 180 twips square in the corner of
// its picture box.
constexpr Point trackCell(int i)
{
    return centreOf(150 + 270 * (i % 20), 1290 + 270 * (i / 20), 180, 180);
}

// The built player, started with SPINDL_CDAUDIO naming its source, on the X
// display and the sound server of the environment; its output goes to a log.
class PlayerProcess {
public:
    ~PlayerProcess() { end(); }

    bool start(const std::string& source, const std::string& log)
    {
        log_ = log;
        std::vector<std::string> variables{"SPINDL_CDAUDIO=" + source, "QT_QPA_PLATFORM=xcb"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string variable = *e;
            const std::string name = variable.substr(0, variable.find('='));
            if (name != "SPINDL_CDAUDIO" && name != "SPINDL_AUDIO" && name != "QT_QPA_PLATFORM")
                variables.push_back(variable);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = SPINDL_PLAYER;
        char* argv[] = {program.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) pid_ = -1;
        return failed == 0;
    }

    bool running()
    {
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }

    // How it ended, when it ended by itself.
    std::string ending() const
    {
        if (WIFEXITED(status_)) return "exited with " + std::to_string(WEXITSTATUS(status_));
        if (WIFSIGNALED(status_)) return "killed by signal " + std::to_string(WTERMSIG(status_));
        return "ended";
    }

    std::string log() const
    {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void end()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    std::string log_;
};

class RealWindowPlayback : public ::testing::TestWithParam<Image> {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through tests/support/with-private-pulse.sh";
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through tests/support/with-xvfb.sh";
        ASSERT_TRUE(recorder.start("spindl_test.monitor")) << recorder.error();
    }

    // Runs a verb of the driving script; true when it succeeded.
    static bool drive(const std::string& arguments)
    {
        return std::system(("bash " SPINDL_DRIVE_SCRIPT " " + arguments).c_str()) == 0;
    }

    // Clicks at `where` in the window; the frames recorded just before.
    std::int64_t click(Point where)
    {
        const std::int64_t before = recorder.state().frames;
        EXPECT_TRUE(drive("click " + std::to_string(where.x) + " " + std::to_string(where.y)));
        return before;
    }

    // The position the drive reported to the window's status refresh, as
    // the media controls tell it, once their status reads `status`: in
    // frames, counted from the start of the disc on the assumption that it
    // is a position in track 3. (The refresh asks once a second.)
    static std::optional<std::int64_t> reportedInTrack3(const std::string& status)
    {
        FILE* out = popen(("bash " SPINDL_DRIVE_SCRIPT " position-when " + status).c_str(), "r");
        if (out == nullptr) return std::nullopt;
        long long microseconds = 0;
        const bool read = std::fscanf(out, "%lld", &microseconds) == 1;
        if (pclose(out) != 0 || !read) return std::nullopt;
        return track3Start + std::llround(static_cast<double>(microseconds) * cd::framesPerSecond / 1e6);
    }

    // Waits on the capture until `done`; fails when the player has ended or
    // the bound runs out.
    bool until(const std::function<bool(const MonitorRecorder::State&)>& done, const char* what)
    {
        const auto deadline = std::chrono::steady_clock::now() + hangBound;
        for (;;) {
            if (done(recorder.state())) return true;
            if (!player.running()) {
                ADD_FAILURE() << "the player " << player.ending() << " before " << what << ":\n" << player.log();
                return false;
            }
            if (!recorder.waitForMore(chunksSeen, deadline)) {
                ADD_FAILURE() << "the capture never showed " << what << "; the player said:\n" << player.log();
                return false;
            }
        }
    }

    static auto reached(std::int64_t sample)
    {
        return [sample](const MonitorRecorder::State& s) { return s.last >= sample && s.silenceAfter == 0; };
    }

    MonitorRecorder recorder;
    PlayerProcess player;
    std::uint64_t chunksSeen = 0;
};

TEST_P(RealWindowPlayback, PlaysTheImagesOwnSectors)
{
    const Image& image = GetParam();
    test::CueFolder folder;
    for (const FixtureFile& file : image.files) folder.write(file);
    const std::string source =
        image.sheet != nullptr ? folder.writeText("disc.cue", image.sheet) : folder.dir().string();

    ASSERT_TRUE(player.start(source, folder.path("player.log")));
    ASSERT_TRUE(drive("start-up")) << player.log();

    // Play: track 1 from its start; half a second of it.
    const std::int64_t playClicked = click(playButton);
    ASSERT_TRUE(until(reached(rate / 2), "track 1 playing"));

    // The cell of track 3, while playing: track 3 from its INDEX 01.
    const std::int64_t cellClicked = click(trackCell(2));
    ASSERT_TRUE(until(reached(track3Start * perSector + rate / 2), "track 3 playing"));

    // Pause: silence, and half a second more of it.
    const std::int64_t pauseClicked = click(pauseButton);
    ASSERT_TRUE(
        until([](const MonitorRecorder::State& s) { return s.silenceAfter >= rate / 10; }, "silence after Pause"));
    const MonitorRecorder::State paused = recorder.state();
    ASSERT_TRUE(until([&](const MonitorRecorder::State& s) { return s.frames >= paused.frames + rate / 2; },
                      "half a second while paused"));
    EXPECT_EQ(recorder.state().last, paused.last) << "sound while paused";
    const std::optional<std::int64_t> reportedPaused = reportedInTrack3("Paused");
    ASSERT_TRUE(reportedPaused) << "the media controls never read Paused";

    // Play again: on to the end of the disc, then silence.
    const std::int64_t resumeClicked = click(playButton);
    ASSERT_TRUE(until(
        [](const MonitorRecorder::State& s) {
            return s.last == leadOut * perSector - 1 && s.silenceAfter >= rate / 10;
        },
        "the end of the disc"));
    const std::optional<std::int64_t> reportedEnd = reportedInTrack3("Stopped");
    ASSERT_TRUE(reportedEnd) << "the media controls never read Stopped";
    EXPECT_TRUE(player.running()) << player.ending() << ":\n" << player.log();
    recorder.stop();

    // Three passages: track 1 from its first sample that sounds (sample 0
    // is silent in the pattern), track 3 from its INDEX 01 until the pause,
    // and the rest of track 3 after it.
    const std::vector<Passage> heard = test::passagesOf(recorder.capture());
    ASSERT_EQ(heard.size(), 3u) << ::testing::PrintToString(heard);
    const test::Stretch& fromStart = heard[0].heard;
    const test::Stretch& beforePause = heard[1].heard;
    const test::Stretch& afterPause = heard[2].heard;
    EXPECT_EQ(fromStart.first, 1);
    EXPECT_LT(fromStart.first + fromStart.count, track3Start * perSector)
        << "the first play reached track 3 before its cell was clicked";
    EXPECT_EQ(beforePause.first, track3Start * perSector);
    EXPECT_GE(heard[2].at - (heard[1].at + beforePause.count), rate / 2) << "too short a silence while paused";
    const std::int64_t pausedAt = beforePause.first + beforePause.count;
    // Play after Pause keeps what was queued: it goes on with the sample
    // after the last one heard.
    const std::int64_t resumeSkip = afterPause.first - pausedAt;
    EXPECT_EQ(resumeSkip, 0) << ::testing::PrintToString(heard);
    EXPECT_EQ(afterPause.first + afterPause.count, leadOut * perSector);

    // The position the drive reports against the frame of the first sample
    // not heard. While paused it is the sink's heard index once the server
    // has confirmed the pause: within a frame of what was heard, never ahead
    // but for rounding; at the end of the disc it is exact.
    const std::int64_t pausedOff = *reportedPaused - pausedAt / perSector;
    const std::int64_t endOff = *reportedEnd - leadOut;
    EXPECT_GE(pausedOff, -1) << "paused at sample " << pausedAt;
    EXPECT_LE(pausedOff, 1) << "paused at sample " << pausedAt;
    EXPECT_EQ(endOff, 0);

    // Less than a second heard after the Pause click began: far more than
    // the click takes, and far less than the drive holds read ahead.
    const std::int64_t heardAfterPause = heard[1].at + beforePause.count - pauseClicked;
    EXPECT_LT(heardAfterPause, rate);
    std::printf("%s, frames from the start of each click: first sound %lld after Play, track 3 %lld after "
                "its cell, silence %lld after Pause, sound again %lld after Play; "
                "Play after Pause went on %+lld samples from the pause; "
                "the reported position minus the heard one: %+lld frames while paused, %+lld at the end\n",
                image.name, static_cast<long long>(heard[0].at - playClicked),
                static_cast<long long>(heard[1].at - cellClicked), static_cast<long long>(heardAfterPause),
                static_cast<long long>(heard[2].at - resumeClicked), static_cast<long long>(resumeSkip),
                static_cast<long long>(pausedOff), static_cast<long long>(endOff));
}

INSTANTIATE_TEST_SUITE_P(Sheets, RealWindowPlayback, ::testing::ValuesIn(images),
                         [](const ::testing::TestParamInfo<Image>& info) { return std::string(info.param.name); });

} // namespace
} // namespace spindl
