// Sends "status cdaudio mode" to the virtual drive many times and prints what
// one poll costs in time and heap allocations. Under
//   valgrind --tool=callgrind --toggle-collect='*pollMany*' spindl-drive-bench
// the instruction count of one poll is the collected total / the poll count.

#include "platform/Clock.h"
#include "platform/virtual_drive/VirtualDrive.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace spindl;

// Kept out of line so that callgrind can collect exactly the polls.
[[gnu::noinline]] std::uint32_t pollMany(MciService& drive, int count)
{
    std::array<char, 1024> reply{};
    std::uint32_t results = 0;
    for (int i = 0; i < count; ++i) results |= drive.mciSendString("status cdaudio mode", reply.data(), 1024, 0);
    return results;
}

void measure(const char* what, MciService& drive, int count)
{
    const long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    const auto results = pollMany(drive, count);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count() / count;
    std::printf("%-28s %8.1f ns a poll, %.3f allocations a poll%s\n", what, ns,
                static_cast<double>(allocations.load() - before) / count, results ? " (a poll failed)" : "");
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    SimulatedClock clock;
    VirtualDrive drive(clock, builtInDiscs(), VirtualDrive::Options{.latency = Milliseconds(0)});
    drive.mciSendString("open cdaudio", nullptr, 0, 0);
    drive.mciSendString("set cdaudio time format tmsf", nullptr, 0, 0);
    measure("virtual drive, stopped", drive, count);
    drive.mciSendString("play cdaudio from 3", nullptr, 0, 0);
    measure("virtual drive, playing", drive, count);
    return 0;
}
