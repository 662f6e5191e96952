/*
 * Builds environments, finds programs on the path, and starts child processes in three ways.
 * runProgram collects both output streams until they end or the limit passes, then reaps the
 * child. Helper::start hands its child a pipe and returns once the child has written one line to
 * it, while a Running is simply started. Helper and Running own their process: their destructors
 * send SIGTERM and wait for it to go. Each start passes the child a copy of the given Environment,
 * so the caller's stays unchanged.
 */
#include "bench/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

extern char** environ;

namespace spindl::bench {

Environment Environment::inherited()
{
    Environment environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.entries_.emplace_back(*entry);
    return environment;
}

void Environment::set(const std::string& name, const std::string& value)
{
    // Dropping the old entry first keeps one entry per name; the new one goes to the end.
    unset(name);
    entries_.push_back(name + "=" + value);
}

void Environment::unset(const std::string& name)
{
    // The "=" belongs to the match: unsetting PATH removes "PATH=/bin" but leaves "PATHS=/bin".
    // Searching back from position 0 tests the start of the entry alone.
    std::erase_if(entries_, [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
}

// An unset name and one set to nothing both give "".
std::string Environment::get(const std::string& name) const
{
    for (const std::string& entry : entries_)
        if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    return "";
}

std::string findInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty folder, as between the colons of "/bin::/usr/bin", is skipped instead of
        // meaning the current folder.
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

namespace {

// The result points into `texts`, which must outlive it and stay unchanged until the spawn has
// returned. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 12 s and 5 ns give 12000000005.
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Milliseconds left until `deadline`, for poll(); 0 once it has passed.
int millisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    // Never negative, since poll() takes a negative timeout as no limit at all. Part milliseconds
    // are dropped, so 0.9 ms left gives 0.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Returns only when the child has been reaped, so no zombie stays behind; a wait broken by a
// signal is taken up again.
void endAndWait(pid_t pid, int signal)
{
    kill(pid, signal);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

Finished runProgram(const std::vector<std::string>& argv, const Environment& environment, std::chrono::seconds limit)
{
    Finished finished;
    std::array<int, 2> out{}, err{};
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made by dup2
    // below, as 1 and 2, do not carry the flag.
    if (pipe2(out.data(), O_CLOEXEC) != 0) return finished;
    if (pipe2(err.data(), O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return finished;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    std::vector<std::string> arguments = argv;
    std::vector<std::string> entries = environment.entries();
    // Read last, just before the spawn, so that the child's time from BENCH_T0 takes in its own
    // start but not the preparation here.
    entries.push_back("BENCH_T0=" + std::to_string(monotonicNanoseconds()));
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, pointers(arguments).data(),
                                    pointers(entries).data());
    posix_spawn_file_actions_destroy(&actions);
    // With our write ends open, the reads below would never see the end of the output.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        finished.err = arguments[0] + ": " + std::strerror(spawned);
        return finished;
    }
    finished.started = true;

    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<pollfd, 2> reading{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
    std::array<std::string*, 2> into{&finished.out, &finished.err};
    int open = 2;
    while (open > 0) {
        // Both pipes are watched together: reading one to its end first could leave the child
        // blocked on the other, once that was full.
        const int ready = poll(reading.data(), reading.size(), millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            finished.timedOut = true;
            break;
        }
        for (std::size_t i = 0; i < reading.size(); ++i) {
            // A hang-up also sets revents, and the read then returns 0, which closes that pipe
            // below. poll() ignores a descriptor of -1.
            if (reading[i].fd < 0 || reading[i].revents == 0) continue;
            std::array<char, 4096> chunk{};
            const ssize_t got = read(reading[i].fd, chunk.data(), chunk.size());
            if (got > 0) {
                into[i]->append(chunk.data(), static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(reading[i].fd);
                reading[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& still : reading)
        if (still.fd >= 0) close(still.fd);
    if (finished.timedOut) {
        endAndWait(pid, SIGKILL);
        return finished;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code, so the status keeps its initial value.
    if (WIFEXITED(status)) finished.status = WEXITSTATUS(status);
    return finished;
}

std::unique_ptr<Helper> Helper::start(std::vector<std::string> argv, const Environment& environment,
                                      std::chrono::seconds limit, std::string& line)
{
    std::array<int, 2> ready{};
    if (pipe(ready.data()) != 0) return nullptr;
    fcntl(ready[0], F_SETFD, FD_CLOEXEC); // the write end alone is handed down
    for (std::string& argument : argv) {
        const auto at = argument.find("{fd}");
        // With write end 7, "--ready={fd}" becomes "--ready=7". The number holds in the child
        // because this end is inherited as it is.
        if (at != std::string::npos) argument.replace(at, 4, std::to_string(ready[1]));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> entries = environment.entries();
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers(argv).data(), pointers(entries).data());
    posix_spawn_file_actions_destroy(&actions);
    // Leaves the helper as the writer, so its death before the newline ends the read instead of
    // using up the limit.
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        return nullptr;
    }
    // From here the process has an owner, and every early return ends it.
    std::unique_ptr<Helper> helper(new Helper(pid));

    const auto deadline = std::chrono::steady_clock::now() + limit;
    line.clear();
    for (;;) {
        pollfd reading{ready[0], POLLIN, 0};
        const int got = poll(&reading, 1, millisecondsUntil(deadline));
        if (got < 0 && errno == EINTR) continue;
        char c = 0;
        if (got <= 0 || read(ready[0], &c, 1) != 1) {
            close(ready[0]);
            return nullptr; // ended by the helper's destructor
        }
        if (c == '\n') break;
        line += c;
    }
    close(ready[0]);
    return helper;
}

Helper::~Helper()
{
    endAndWait(pid_, SIGTERM);
}

Running::Running(std::vector<std::string> argv, const Environment& environment)
{
    std::vector<std::string> entries = environment.entries();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned =
        posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers(argv).data(), pointers(entries).data());
    // 0 marks that nothing was started; kill() with pid 0 would signal our own process group,
    // hence the destructor's test.
    if (spawned != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
}

Running::~Running()
{
    if (pid_ > 0) endAndWait(pid_, SIGTERM);
}

} // namespace spindl::bench
