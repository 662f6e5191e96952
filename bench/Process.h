#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spindl::bench {

// An environment for a program: NAME=value entries.
class Environment {
public:
    // This process's own environment.
    static Environment inherited();

    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);
    // The value of `name`; empty when unset.
    std::string get(const std::string& name) const;
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
};

// The full path of `program` found in PATH; empty when it is not there.
std::string findInPath(const std::string& program);

// How a program run ended, with all it wrote.
struct Finished {
    bool started = false;  // false: it could not be started at all
    bool timedOut = false; // killed at the time limit
    int status = -1;       // exit status; -1 when it did not exit by itself
    std::string out;
    std::string err;
    bool succeeded() const { return started && !timedOut && status == 0; }
};

// Runs `argv` (argv[0] a path) with `environment` and BENCH_T0 set to the
// CLOCK_MONOTONIC reading in nanoseconds taken just before it starts, reads
// its standard output and error to the end and waits for it. A program still
// running after `limit` is killed.
Finished runProgram(const std::vector<std::string>& argv, const Environment& environment, std::chrono::seconds limit);

// A helper process the benchmark starts and ends: an X server, a session
// bus. Ended (SIGTERM, then waited for) when destroyed.
class Helper {
public:
    // Starts `argv`, in which the argument "{fd}" is replaced by the number
    // of a pipe the program writes a line to once it is ready (Xvfb's
    // -displayfd, dbus-daemon's --print-address); its own output goes to
    // /dev/null. Returns null when it cannot start or writes no line within
    // `limit`, else the helper, with the line (without its newline) in
    // `line`.
    static std::unique_ptr<Helper> start(std::vector<std::string> argv, const Environment& environment,
                                         std::chrono::seconds limit, std::string& line);
    ~Helper();
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

private:
    explicit Helper(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

// A program the benchmark starts and ends, its input and output on
// /dev/null and its errors on ours. Ended (SIGTERM, then waited for) when
// destroyed.
class Running {
public:
    Running(std::vector<std::string> argv, const Environment& environment);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    // 0 when it could not start.
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
};

} // namespace spindl::bench
