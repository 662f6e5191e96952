// What sound costs: the player's drive playing a disc image through the
// sound server, against mpv and paplay playing the same samples on the same
// null sink (when they are installed); how soon a Pause and a Play are heard
// at the sink's monitor; and what playing costs with no server at all.
//
// Run against a private server whose null sink rewinds as a sound card does:
//   SPINDL_PULSE_SINK_OPTIONS= bash tests/support/with-private-pulse.sh
//       build/bench/spindl-bench-sound [SECONDS]
// CPU is taken from the kernel's run-time accounting (every thread of each
// process, in nanoseconds) over SECONDS (20) of steady playing, after 2 s to
// settle. The drive is polled once a second, as the window's refresh does.

#include "drive/audio/FollowingSink.h"
#include "drive/audio/PulseSink.h"
#include "drive/audio/SilentSink.h"
#include "drive/disc/CueDisc.h"
#include "drive/disc/ImageChanger.h"
#include "platform/Clock.h"
#include "tests/support/AudibleDrive.h"

#include <pulse/simple.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace spindl {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr int rate = 44100;

// Nanoseconds on a processor of every thread of `pid` now running.
std::int64_t processCpu(pid_t pid)
{
    std::int64_t total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        std::int64_t ns = 0;
        if (stat >> ns) total += ns;
    }
    return total;
}

// This process, threads that ended included.
std::int64_t ownCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) { return std::int64_t{t.tv_sec} * 1'000'000 + t.tv_usec; };
    return (us(usage.ru_utime) + us(usage.ru_stime)) * 1000;
}

std::int64_t threadSwitches(const char* name)
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string got;
        std::getline(comm, got);
        if (got != name) continue;
        std::ifstream status(task.path() / "status");
        std::int64_t switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::stoll(line.substr(line.find(':') + 1));
        }
        return switches;
    }
    return 0;
}

pid_t serverPid()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::ifstream file(std::string(runtime ? runtime : "") + "/pulse/pid");
    pid_t pid = 0;
    file >> pid;
    return pid;
}

double percent(std::int64_t ns, Steady::duration over)
{
    return 100.0 * static_cast<double>(ns) / static_cast<double>(std::chrono::nanoseconds(over).count());
}

// The samples every player plays: a tone that is never silent, loud for its
// first second (so that a jump there is heard as the loud part), soft after.
constexpr std::int16_t loud = 12000;
std::vector<std::int16_t> tone(int seconds)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds) * rate * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double amplitude = t < 1.0 ? 16000 : 6000;
        const auto value = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * 440 * t) + (i % 2 == 0 ? 300 : -300));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    return samples;
}

void writeFiles(const std::filesystem::path& dir, const std::vector<std::int16_t>& samples)
{
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream(dir / "disc.bin", std::ios::binary).write(reinterpret_cast<const char*>(samples.data()), bytes);
    std::ofstream wav(dir / "disc.wav", std::ios::binary);
    const auto put32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav.write("RIFF", 4);
    put32(36 + bytes);
    wav.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    wav.write("data", 4);
    put32(bytes);
    wav.write(reinterpret_cast<const char*>(samples.data()), bytes);
    std::ofstream(dir / "disc.cue") << "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
}

// The disc image of `dir`, in a changer.
std::vector<std::unique_ptr<DiscImage>> sheetIn(const std::filesystem::path& dir)
{
    std::string error;
    std::vector<std::unique_ptr<DiscImage>> slots;
    slots.push_back(CueDisc::open((dir / "disc.cue").string(), error));
    return slots;
}

// The output the player uses: the sound server's, followed, or silence.
test::AudibleDrive::Options playersOutput(Clock& clock, bool sound)
{
    test::AudibleDrive::Options options;
    options.threaded = true;
    options.sink = [&clock, sound]() -> std::unique_ptr<AudioSink> {
        if (!sound) return std::make_unique<SilentSink>(clock, SilentSink::Pacing::ownThread);
        FollowingSink::Options following;
        following.server = [](std::string&) { return std::make_unique<PulseSink>(); };
        following.silent.pacing = SilentSink::Pacing::ownThread;
        following.report = [](const std::string& line) { std::fprintf(stderr, "spindl: %s\n", line.c_str()); };
        return std::make_unique<FollowingSink>(clock, std::move(following));
    };
    return options;
}

// The player's drive over the disc image, with the output the player uses.
struct Drive {
    Drive(const std::filesystem::path& dir, bool sound)
        : changer(clock, sheetIn(dir), ChangerDoor::Delays{0ms, 0ms}), audible(changer, clock, playersOutput(clock, sound))
    {
        for (const char* command : {"open cdaudio", "set cdaudio time format tmsf"}) send(command);
    }
    void send(const char* command) { audible.device.mciSendString(command, nullptr, 0, 0); }
    void poll()
    {
        char reply[64];
        audible.device.mciSendString("status cdaudio position", reply, sizeof reply, 0);
    }

    SteadyClock clock;
    ImageChanger changer;
    test::AudibleDrive audible;
};

struct Cost {
    double own = 0;    // % of a core
    double server = 0; // % of a core
    double wakeups = 0; // the sound thread's, a second
};

// Plays for `seconds` after 2 s to settle, polling once a second.
Cost measurePlayer(Drive& drive, int seconds, pid_t server)
{
    drive.send("play cdaudio");
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(1s);
        drive.poll();
    }
    const auto start = Steady::now();
    const std::int64_t own0 = ownCpu(), server0 = server > 0 ? processCpu(server) : 0;
    const std::int64_t wake0 = threadSwitches("spindl-sound");
    for (int i = 0; i < seconds; ++i) {
        std::this_thread::sleep_until(start + std::chrono::seconds(i + 1));
        drive.poll();
    }
    const auto over = Steady::now() - start;
    Cost cost;
    cost.own = percent(ownCpu() - own0, over);
    cost.server = server > 0 ? percent(processCpu(server) - server0, over) : 0;
    cost.wakeups = static_cast<double>(threadSwitches("spindl-sound") - wake0) /
                   std::chrono::duration<double>(over).count();
    drive.send("stop cdaudio");
    return cost;
}

std::optional<Cost> measureProgram(std::vector<std::string> argv, int seconds, pid_t server)
{
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0) return std::nullopt;
    std::this_thread::sleep_for(2s);
    const auto start = Steady::now();
    const std::int64_t own0 = processCpu(child), server0 = processCpu(server);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto over = Steady::now() - start;
    Cost cost{percent(processCpu(child) - own0, over), percent(processCpu(server) - server0, over), 0};
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return cost;
}

bool installed(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Records the null sink's monitor, noting when each chunk came in.
class Monitor {
public:
    bool start()
    {
        const pa_sample_spec format{PA_SAMPLE_S16LE, rate, 2};
        pa_buffer_attr attr;
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = chunk * 4;
        int error = 0;
        simple_ = pa_simple_new(nullptr, "spindl-bench", PA_STREAM_RECORD, nullptr, "monitor", &format, nullptr, &attr,
                                &error);
        if (simple_ == nullptr) return false;
        thread_ = std::thread([this] {
            std::vector<std::int16_t> samples(chunk * 2);
            while (!stopping_) {
                int error = 0;
                if (pa_simple_read(simple_, samples.data(), samples.size() * 2, &error) < 0) return;
                const auto at = Steady::now();
                std::lock_guard lock(mutex_);
                for (std::size_t i = 0; i < chunk; ++i) {
                    const int left = std::abs(samples[2 * i]);
                    const Heard heard = left >= loud ? Heard::loud : left != 0 || samples[2 * i + 1] != 0 ? Heard::sound : Heard::silence;
                    frames_.push_back({at - std::chrono::microseconds((chunk - 1 - i) * 1'000'000 / rate), heard});
                }
            }
        });
        return true;
    }
    ~Monitor()
    {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (simple_) pa_simple_free(simple_);
    }

    enum class Heard { silence, sound, loud };

    // Milliseconds from `since` to the first frame after it heard as
    // `wanted` (sound: any sound), waiting up to 2 s for it.
    std::optional<double> until(Steady::time_point since, Heard wanted)
    {
        const auto bound = since + 2s;
        const auto matches = [&](Heard heard) {
            return wanted == Heard::sound ? heard != Heard::silence : heard == wanted;
        };
        while (Steady::now() < bound) {
            {
                std::lock_guard lock(mutex_);
                const auto first = std::find_if(frames_.begin(), frames_.end(),
                                                [&](const Frame& f) { return f.at >= since && matches(f.heard); });
                if (first != frames_.end())
                    return std::chrono::duration<double, std::milli>(first->at - since).count();
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

private:
    static constexpr std::size_t chunk = 441;
    struct Frame {
        Steady::time_point at;
        Heard heard;
    };
    pa_simple* simple_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Frame> frames_;
};

std::string figure(const std::optional<double>& ms)
{
    char text[32];
    if (!ms) return "none within 2 s";
    std::snprintf(text, sizeof text, "%.1f ms", *ms);
    return text;
}

} // namespace
} // namespace spindl

int main(int argc, char** argv)
{
    using namespace spindl;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (seconds < 1 || std::getenv("PULSE_SERVER") == nullptr) {
        std::fprintf(stderr, "usage: with-private-pulse.sh spindl-bench-sound [SECONDS]\n");
        return 2;
    }
    std::string name = (std::filesystem::temp_directory_path() / "spindl-sound-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) return 1;
    const std::filesystem::path dir = name;
    writeFiles(dir, tone(seconds + 30));
    const pid_t server = serverPid();

    std::printf("Playing %d s on the private null sink, %% of a core (player or program + sound server):\n", seconds);
    {
        Drive drive(dir, true);
        const Cost cost = measurePlayer(drive, seconds, server);
        std::printf("  spindl  %.2f + %.2f = %.2f %%, sound thread %.1f wakeups a second\n", cost.own, cost.server,
                    cost.own + cost.server, cost.wakeups);

        // Pause and Play at the monitor, five times each.
        Monitor monitor;
        if (monitor.start()) {
            drive.send("play cdaudio from 1");
            std::this_thread::sleep_for(2s);
            for (int i = 0; i < 5; ++i) {
                auto at = Steady::now();
                drive.send("pause cdaudio");
                const auto paused = monitor.until(at, Monitor::Heard::silence);
                std::this_thread::sleep_for(500ms);
                at = Steady::now();
                drive.send("play cdaudio");
                const auto played = monitor.until(at, Monitor::Heard::sound);
                std::this_thread::sleep_for(500ms);
                at = Steady::now();
                drive.send("play cdaudio from 1");
                const auto jumped = monitor.until(at, Monitor::Heard::loud);
                std::printf("  at the monitor: pause %s to silence, play %s to sound, a jump to the start %s\n",
                            figure(paused).c_str(), figure(played).c_str(), figure(jumped).c_str());
                std::this_thread::sleep_for(500ms);
            }
            drive.send("stop cdaudio");
        }
    }
    const std::string wav = (dir / "disc.wav").string();
    for (const char* program : {"mpv", "paplay"}) {
        if (!installed(program)) {
            std::printf("  %-7s not installed\n", program);
            continue;
        }
        std::vector<std::string> command = std::string(program) == "mpv"
                                               ? std::vector<std::string>{"mpv", "--no-config", "--no-video",
                                                                          "--ao=pulse", "--really-quiet", wav}
                                               : std::vector<std::string>{"paplay", wav};
        if (const auto cost = measureProgram(command, seconds, server)) {
            std::printf("  %-7s %.2f + %.2f = %.2f %%\n", program, cost->own, cost->server, cost->own + cost->server);
        }
    }

    std::printf("Playing silently, %% of a core:\n");
    {
        Drive drive(dir, false);
        std::printf("  SPINDL_AUDIO=none  %.3f %%\n", measurePlayer(drive, seconds, 0).own);
    }
    {
        setenv("PULSE_SERVER", ("unix:" + (dir / "no-server").string()).c_str(), 1);
        Drive drive(dir, true);
        std::printf("  no sound server (trying again each second)  %.3f %%\n", measurePlayer(drive, seconds, 0).own);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
