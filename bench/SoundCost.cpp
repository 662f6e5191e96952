// What sound costs, for the whole player as a user runs it: the spindl
// binary in its window (on the benchmark's own Xvfb, with a private session
// bus) playing a BIN image through a private sound server, against paplay
// and mpv playing the same samples from a WAV file on the same null sink, in
// one run; how often the server wakes for each; how soon a Pause, a Play, a
// jump and a Play after the server was restarted during a pause are heard
// at the sink's monitor; and what the player costs playing with no sound.
//
// Run against a private server whose null sink rewinds as a sound card does:
//   SPINDL_PULSE_SINK_OPTIONS= bash tests/support/with-private-pulse.sh
//       build/bench/spindl-bench-sound [SECONDS]
// CPU is taken from the kernel's run-time accounting (every thread of each
// process, in nanoseconds) over SECONDS (20) of steady playing, after 2 s to
// settle; wakeups are the context switches of every thread of the server.
// The player is driven as a desktop drives it: its start-up boxes closed
// with Return (xdotool), its media controls called with dbus-send.

#include "bench/Desktop.h"
#include "bench/Process.h"

#include <pulse/simple.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace spindl::bench {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr int rate = 44100;

// What the threads of `pid` have cost so far: nanoseconds on a processor,
// context switches (each a wakeup), and those of the threads named `named`.
struct Usage {
    std::int64_t cpu = 0;
    std::int64_t switches = 0;
    std::int64_t namedSwitches = 0;
};

std::int64_t switchesOf(const std::filesystem::path& task)
{
    std::ifstream status(task / "status");
    std::int64_t switches = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            switches += std::stoll(line.substr(line.find(':') + 1));
    }
    return switches;
}

Usage usageOf(pid_t pid, const std::string& named = {})
{
    Usage usage;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        std::int64_t ns = 0;
        if (stat >> ns) usage.cpu += ns;
        const std::int64_t switches = switchesOf(task.path());
        usage.switches += switches;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (!named.empty() && name == named) usage.namedSwitches += switches;
    }
    return usage;
}

// Gives 0 when the pid file is missing or holds no number, which measurePlayer() takes as having
// no server to measure.
pid_t serverPid()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::ifstream file(std::string(runtime ? runtime : "") + "/pulse/pid");
    pid_t pid = 0;
    file >> pid;
    return pid;
}

// What playing cost over a while: % of a core, wakeups a second.
struct Cost {
    double own = 0;
    double server = 0;
    double serverWakeups = 0;
    double soundWakeups = 0; // the player's sound thread
    double total() const { return own + server; }
};

// Measures `pid` and the server over `seconds`, after 2 s to settle.
Cost measure(pid_t pid, int seconds, pid_t server)
{
    std::this_thread::sleep_for(2s);
    const auto start = Steady::now();
    const Usage own0 = usageOf(pid, "spindl-sound"), server0 = server > 0 ? usageOf(server) : Usage{};
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Usage own1 = usageOf(pid, "spindl-sound"), server1 = server > 0 ? usageOf(server) : Usage{};
    const double over = std::chrono::duration<double>(Steady::now() - start).count();
    const auto percent = [&](std::int64_t ns) { return 100.0 * static_cast<double>(ns) / (over * 1e9); };
    const auto perSecond = [&](std::int64_t count) { return static_cast<double>(count) / over; };
    return {percent(own1.cpu - own0.cpu), percent(server1.cpu - server0.cpu),
            perSecond(server1.switches - server0.switches), perSecond(own1.namedSwitches - own0.namedSwitches)};
}

// Waits (at most 10 s) until the process `pid`, which is not our child, has ended.
bool ended(pid_t pid)
{
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) return true;
    pollfd gone{handle, POLLIN, 0};
    const bool done = poll(&gone, 1, 10'000) == 1;
    close(handle);
    return done;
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
        const auto value =
            static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * 440 * t) + (i % 2 == 0 ? 300 : -300));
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
    // Numbers and samples go out in the host's byte order, which has to be little-endian for the
    // WAV header to read correctly.
    const auto put32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36, then the samples.
    put32(36 + bytes);
    wav.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(rate);
    // Bytes a second: 44100 frames of 4 bytes, 176400. It has to agree with the rate, channels and
    // sample width written around it.
    put32(rate * 4);
    put16(4);
    put16(16);
    wav.write("data", 4);
    put32(bytes);
    wav.write(reinterpret_cast<const char*>(samples.data()), bytes);
    std::ofstream(dir / "disc.cue") << "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
}

// The spindl binary in its window, playing the disc image once started.
class Player {
public:
    Player(const std::filesystem::path& dir, const Environment& environment)
        : environment_(environment),
          running_({SPINDL_BINARY, (dir / "disc.cue").string()}, environment)
    {
        if (running_.pid() <= 0) throw std::runtime_error(std::string("cannot start ") + SPINDL_BINARY);
        const Finished startUp = runProgram({"/bin/bash", SPINDL_DRIVE_PLAYER, "start-up"}, environment_, 60s);
        if (!startUp.succeeded()) throw std::runtime_error("the player's start-up boxes did not close");
        // The media controls answer once the start-up is done.
        int tries = 0;
        while (!call("Play")) {
            if (++tries == 100) throw std::runtime_error("the player's media controls do not answer");
            std::this_thread::sleep_for(100ms);
        }
    }
    pid_t pid() const { return running_.pid(); }

    // Calls a method of the media controls' player and waits for its reply.
    bool call(const std::string& method, const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> argv{"/usr/bin/dbus-send",      "--session",
                                      "--print-reply",           "--dest=org.mpris.MediaPlayer2.spindl",
                                      "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player." + method};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runProgram(argv, environment_, std::chrono::seconds(10)).succeeded();
    }
    // Back to the loud start of the track.
    bool jump() { return call("SetPosition", {"objpath:/org/example/spindl/track/1", "int64:0"}); }

private:
    Environment environment_;
    Running running_;
};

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
                    const Heard heard = left >= loud                           ? Heard::loud
                                        : left != 0 || samples[2 * i + 1] != 0 ? Heard::sound
                                                                               : Heard::silence;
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
                if (first != frames_.end()) return std::chrono::duration<double, std::milli>(first->at - since).count();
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
    // Shared by the recording thread, which appends, and until(), which searches; both hold
    // mutex_. Nothing is removed, so it grows while the monitor runs.
    std::vector<Frame> frames_;
};

// The smallest and largest of what was measured, or why there is nothing.
std::string range(const std::vector<std::optional<double>>& ms)
{
    double least = 1e9, most = -1;
    for (const auto& m : ms) {
        if (!m) return "none within 2 s in a try";
        least = std::min(least, *m);
        most = std::max(most, *m);
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.1f–%.1f ms", least, most);
    return text;
}

void printCost(const char* what, const Cost& cost, bool player)
{
    std::printf("  %-7s %.3f + %.3f = %.3f %%, the server waking %.1f times a second", what, cost.own, cost.server,
                cost.total(), cost.serverWakeups);
    if (player) std::printf(", the player's sound thread %.1f", cost.soundWakeups);
    std::printf("\n");
}

// A server started again on the same socket; its PID.
pid_t restartServer(pid_t server)
{
    kill(server, SIGTERM);
    if (!ended(server) || std::system(std::getenv("SPINDL_TEST_PULSE_START")) != 0) return 0;
    return serverPid();
}

int run(int seconds)
{
    std::string name = (std::filesystem::temp_directory_path() / "spindl-sound-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) return 1;
    const std::filesystem::path dir = name;
    writeFiles(dir, tone(seconds + 60));
    pid_t server = serverPid();
    // A bus of its own: the private sound server's script points the bus at
    // nothing. The player looks no titles up on the network.
    Environment inherited = Environment::inherited();
    inherited.unset("DBUS_SESSION_BUS_ADDRESS");
    inherited.set("SPINDL_LOOKUP", "off");
    Desktop desktop(inherited);
    for (const std::string& note : desktop.notes()) std::printf("%s\n", note.c_str());

    std::printf("Playing %d s on the private null sink, %% of a core (program + sound server):\n", seconds);
    Cost spindl, paplay, mpv;
    {
        Player player(dir, desktop.environment());
        spindl = measure(player.pid(), seconds, server);
        printCost("spindl", spindl, true);

        // Pause, Play and a jump at the monitor, five times each.
        std::vector<std::optional<double>> paused, played, jumped, restarted;
        // The recording keeps the null sink 10 ms ahead of the ear, so that a
        // frame's time at the monitor is when it is heard; what the sink had
        // rendered ahead before it (and cannot rewind any more) plays out first.
        Monitor monitor;
        if (!monitor.start()) throw std::runtime_error("the monitor cannot be recorded");
        std::this_thread::sleep_for(2s);
        for (int i = 0; i < 5; ++i) {
            auto at = Steady::now();
            player.jump();
            jumped.push_back(monitor.until(at, Monitor::Heard::loud));
            std::this_thread::sleep_for(1500ms);
            at = Steady::now();
            player.call("Pause");
            paused.push_back(monitor.until(at, Monitor::Heard::silence));
            std::this_thread::sleep_for(500ms);
            at = Steady::now();
            player.call("Play");
            played.push_back(monitor.until(at, Monitor::Heard::sound));
            std::this_thread::sleep_for(500ms);
        }
        std::printf("At the monitor (five tries each; from the call of the media controls):\n"
                    "  Pause to silence %s, Play to sound %s, a jump to the new sound %s\n",
                    range(paused).c_str(), range(played).c_str(), range(jumped).c_str());

        // The server restarted during a pause, three times; Play 3 s later,
        // once the new server's null sink has played out the 2 s it renders
        // ahead when it starts (which delays any new stream, paplay's too,
        // measured after the third).
        std::optional<double> paplayFresh;
        for (int i = 0; i < 3; ++i) {
            player.call("Pause");
            std::this_thread::sleep_for(500ms);
            server = restartServer(server);
            Monitor again;
            if (server <= 0 || !again.start()) throw std::runtime_error("the sound server did not start again");
            std::this_thread::sleep_for(3s);
            const auto at = Steady::now();
            player.call("Play");
            restarted.push_back(again.until(at, Monitor::Heard::sound));
            std::this_thread::sleep_for(1s);
        }
        if (const std::string paplay = findInPath("paplay"); !paplay.empty()) {
            player.call("Pause");
            server = restartServer(server);
            Monitor again;
            if (server <= 0 || !again.start()) throw std::runtime_error("the sound server did not start again");
            std::this_thread::sleep_for(1s);
            const auto at = Steady::now();
            Running fresh({paplay, (dir / "disc.wav").string()}, desktop.environment());
            paplayFresh = again.until(at, Monitor::Heard::sound);
        }
        std::printf("  Play after the server was restarted during the pause, to sound: %s "
                    "(paplay's start 1 s after a restart: %s)\n",
                    range(restarted).c_str(), range({paplayFresh}).c_str());
    }

    const std::string wav = (dir / "disc.wav").string();
    for (const char* program : {"paplay", "mpv"}) {
        const std::string path = findInPath(program);
        if (path.empty()) {
            std::printf("  %-7s not installed\n", program);
            continue;
        }
        const std::vector<std::string> argv =
            std::string(program) == "mpv"
                ? std::vector<std::string>{path, "--no-config", "--no-video", "--ao=pulse", "--really-quiet", wav}
                : std::vector<std::string>{path, wav};
        Running running(argv, desktop.environment());
        const Cost cost = measure(running.pid(), seconds, server);
        printCost(program, cost, false);
        (std::string(program) == "mpv" ? mpv : paplay) = cost;
    }
    std::printf("The player and its server: %.1f× paplay's (goal ≤ 6×), %.3f× mpv's (goal ≤ 0.15×); "
                "the server waking %.1f times a second (goal ≤ 10)\n",
                paplay.total() > 0 ? spindl.total() / paplay.total() : 0.0,
                mpv.total() > 0 ? spindl.total() / mpv.total() : 0.0, spindl.serverWakeups);

    std::printf("Playing silently, the whole player, %% of a core:\n");
    {
        Environment none = desktop.environment();
        none.set("SPINDL_AUDIO", "none");
        Player player(dir, none);
        std::printf("  SPINDL_AUDIO=none  %.3f %%\n", measure(player.pid(), seconds, 0).own);
    }
    {
        Environment nowhere = desktop.environment();
        nowhere.set("PULSE_SERVER", "unix:" + (dir / "no-server").string());
        Player player(dir, nowhere);
        std::printf("  no sound server (trying again each second)  %.3f %%\n", measure(player.pid(), seconds, 0).own);
    }
    std::filesystem::remove_all(dir);
    return 0;
}

} // namespace
} // namespace spindl::bench

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (seconds < 1 || std::getenv("PULSE_SERVER") == nullptr || std::getenv("SPINDL_TEST_PULSE_START") == nullptr) {
        std::fprintf(stderr, "usage: with-private-pulse.sh spindl-bench-sound [SECONDS]\n");
        return 2;
    }
    try {
        return spindl::bench::run(seconds);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "spindl-bench-sound: %s\n", failure.what());
        return 1;
    }
}
