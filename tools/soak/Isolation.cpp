/*
 * Runs each piece of work in a forked child, so that a crash, a hang or a sanitizer report costs
 * one run and not the rest. The child sends its standard error and one marked result line down a
 * pipe. The parent polls the pipes, keeps a bounded part of what arrives, and at end of file reaps
 * the child and turns text and exit status into an outcome. Writer and reader share one line
 * format, so a change to either needs the other changed too.
 */
#include "tools/soak/Isolation.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace spindl::soak {

namespace {

// The line a child writes its outcome on: marker, check, line, handler,
// message.
constexpr std::string_view resultMarker = "\n@@spindl-soak\t";
// The most of a child's output that is kept: its start, and its end, where
// the result stands.
constexpr std::size_t keptStart = 64 * 1024;
constexpr std::size_t keptEnd = 4 * 1024;

// Tabs part the fields of a result and a newline ends it, so neither may stay in a message.
std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\t') c = ' ';
    return text;
}

// A pipe may take only part of the text, so the rest goes in further rounds. A failure other than
// an interrupted call drops what is left.
void writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

[[noreturn]] void runChild(int fd, std::size_t index, unsigned watchdogSeconds,
                           const std::function<Outcome(std::size_t)>& work)
{
    // Sanitizer reports go to standard error: into the pipe with the result.
    dup2(fd, STDERR_FILENO);
    // Unless the work handles it, SIGALRM ends the process, which interpret reports as the
    // watchdog. A value of 0 sets no alarm.
    alarm(watchdogSeconds);
    const Outcome outcome = work(index);
    std::string result(resultMarker);
    if (outcome)
        result += outcome->check + "\t" + std::to_string(outcome->line) + "\t" + outcome->handler + "\t" +
                  oneLine(outcome->message);
    else
        result += "clean";
    writeAll(fd, result + "\n");
    // exit, not _exit: a leak report comes at exit.
    std::exit(0);
}

// The line of `output` that holds `needle`, without its end.
std::string lineWith(const std::string& output, std::string_view needle)
{
    const std::size_t at = output.find(needle);
    if (at == std::string::npos) return {};
    const std::size_t start = output.rfind('\n', at);
    const std::size_t end = output.find('\n', at);
    return output.substr(start == std::string::npos ? 0 : start + 1,
                         end == std::string::npos ? std::string::npos
                                                  : end - (start == std::string::npos ? 0 : start + 1));
}

// The order of the tests matters. A sanitizer report comes first: a process it stops would
// otherwise count as a plain crash, and one that runs on could still send a clean result. Signals
// come next, and a result is read only after an exit with status 0.
Outcome interpret(const std::string& output, int status, unsigned watchdogSeconds)
{
    for (std::string_view report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                    "WARNING: ThreadSanitizer", "ERROR: UndefinedBehaviorSanitizer"}) {
        std::string line = lineWith(output, report);
        if (line.empty()) continue;
        // The first frame in the program's own code says where.
        const std::string frame = lineWith(output.substr(output.find(report)), " in spindl::");
        if (!frame.empty()) line += " |" + frame;
        return Finding{std::string(check::sanitizer), oneLine(line), 0, {}};
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGALRM)
            return Finding{std::string(check::watchdog),
                           "no end after " + std::to_string(watchdogSeconds) + " s of real time",
                           0,
                           {}};
        return Finding{std::string(check::crash), std::string("killed by signal ") + strsignal(signal), 0, {}};
    }
    const std::size_t at = output.rfind(resultMarker);
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Finding{std::string(check::crash),
                       "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                           " before its result",
                       0,
                       {}};
    // The marker starts with a newline itself, so the search for the line's end begins one past
    // it. The marker has 15 characters: found at 100, with the next newline at 120, it leaves 5
    // characters from 115, the length of "clean".
    const std::string result =
        output.substr(at + resultMarker.size(), output.find('\n', at + 1) - at - resultMarker.size());
    if (result == "clean") return std::nullopt;
    std::istringstream fields(result);
    Finding found;
    std::string line;
    std::getline(fields, found.check, '\t');
    std::getline(fields, line, '\t');
    std::getline(fields, found.handler, '\t');
    std::getline(fields, found.message);
    found.line = std::atoi(line.c_str());
    return found;
}

struct Child {
    pid_t pid;
    int fd;
    std::size_t index;
    std::string output;
    std::string end; // what came after the kept start, its last part

    // Fills the kept start first and passes the rest to the tail. With 65,000 bytes kept, a chunk
    // of 4,096 gives 536 to the start and 3,560 to the tail.
    void take(const char* chunk, std::size_t n)
    {
        const std::size_t head = std::min(n, keptStart - std::min(keptStart, output.size()));
        output.append(chunk, head);
        end.append(chunk + head, n - head);
        if (end.size() > 2 * keptEnd) end.erase(0, end.size() - keptEnd);
    }
};

} // namespace

void runIsolated(std::size_t count, int jobs, unsigned watchdogSeconds, const std::function<Outcome(std::size_t)>& work,
                 const std::function<void(std::size_t, const Outcome&)>& done)
{
    std::vector<Child> running;
    std::size_t next = 0;
    while (next < count || !running.empty()) {
        while (next < count && running.size() < static_cast<std::size_t>(std::max(jobs, 1))) {
            int fds[2];
            if (pipe(fds) != 0) throw std::runtime_error("spindl-soak: no pipe");
            // Nothing buffered here may be written twice.
            std::cout.flush();
            std::cerr.flush();
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid < 0) throw std::runtime_error("spindl-soak: no fork");
            if (pid == 0) {
                close(fds[0]);
                for (const Child& other : running) close(other.fd);
                runChild(fds[1], next, watchdogSeconds, work);
            }
            // End of file comes only when every copy of the write end is closed. The parent's copy
            // must go before the next fork, or a later child would inherit it and hold this pipe
            // open.
            close(fds[1]);
            running.push_back({pid, fds[0], next++, {}, {}});
        }

        std::vector<pollfd> polled;
        for (const Child& child : running) polled.push_back({child.fd, POLLIN, 0});
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("spindl-soak: poll failed");
        }
        // Backwards, because erasing an entry shifts only those after it, which are already
        // handled; polled[i] and running[i] stay the same child.
        for (std::size_t i = polled.size(); i-- > 0;) {
            // Any event counts, not just POLLIN: a closed pipe with nothing left to read may show
            // only POLLHUP.
            if (polled[i].revents == 0) continue;
            Child& child = running[i];
            char chunk[4096];
            const ssize_t n = read(child.fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                child.take(chunk, static_cast<std::size_t>(n));
                continue;
            }
            close(child.fd);
            int status = 0;
            while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            const Outcome outcome = interpret(child.output + child.end, status, watchdogSeconds);
            // Copied out first, since the erase leaves `child` referring to another entry or to
            // none.
            const std::size_t index = child.index;
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            done(index, outcome);
        }
    }
}

} // namespace spindl::soak
