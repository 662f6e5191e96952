// Sends "status cdaudio mode" to the virtual drive and to the audible drive
// (over a silent in-memory disc) many times and prints what one poll costs
// in time and heap allocations:
//   spindl-bench-drive [COUNT [N]]   (N: only measurement N, 1 to 4)
// Under valgrind --tool=callgrind --collect-atstart=no the polls of each
// measurement go to a dump of their own, named as its line: its
// instructions / COUNT is one poll's instruction count.

#include "bench/Callgrind.h"
#include "drive/cdaudio/VirtualDrive.h"
#include "platform/Clock.h"
#include "tests/support/AudibleDrive.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>

namespace {

std::atomic<long> allocations{0};

} // namespace

[[gnu::noinline]] void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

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

// The first built-in disc, all silence, always in the tray.
class SilentDisc final : public DiscSource {
public:
    TrayState tray() override { return TrayState::loaded; }
    const DiscToc* toc() override { return &toc_; }
    ReadResult read(std::int64_t, int, std::span<std::byte> out) override
    {
        std::fill(out.begin(), out.end(), std::byte{0});
        return {};
    }
    bool openTray() override { return false; }
    bool closeTray() override { return false; }

private:
    DiscToc toc_ = *builtInDiscs()[0];
};

void measure(const char* what, MciService& drive, int count)
{
    const long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    const auto results = pollMany(drive, count);
    CALLGRIND_TOGGLE_COLLECT;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    CALLGRIND_DUMP_STATS_AT(what);
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count() / count;
    std::printf("%-28s %8.1f ns a poll, %.3f allocations a poll%s\n", what, ns,
                static_cast<double>(allocations.load() - before) / count, results ? " (a poll failed)" : "");
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int only = argc > 2 ? std::atoi(argv[2]) : 0; // one measurement, 1 to 4; 0 all
    const auto measured = [&](int which) { return only == 0 || only == which ? count : 0; };
    SimulatedClock clock;
    VirtualDrive virtualDrive(clock, builtInDiscs(), VirtualDrive::Options{.latency = Milliseconds(0)});
    SilentDisc disc;
    // A silent sink of its own, not behind the tests' probe.
    test::AudibleDrive::Options silent;
    silent.sink = [&clock] { return std::make_unique<SilentSink>(clock); };
    test::AudibleDrive audible(disc, clock, silent);
    CdAudioDevice& audibleDrive = audible.device;
    for (MciService* drive : {static_cast<MciService*>(&virtualDrive), static_cast<MciService*>(&audibleDrive)}) {
        drive->mciSendString("open cdaudio", nullptr, 0, 0);
        drive->mciSendString("set cdaudio time format tmsf", nullptr, 0, 0);
    }
    if (measured(1)) measure("virtual drive, stopped", virtualDrive, measured(1));
    if (measured(2)) measure("audible drive, stopped", audibleDrive, measured(2));
    for (MciService* drive : {static_cast<MciService*>(&virtualDrive), static_cast<MciService*>(&audibleDrive)})
        drive->mciSendString("play cdaudio from 3", nullptr, 0, 0);
    if (measured(3)) measure("virtual drive, playing", virtualDrive, measured(3));
    if (measured(4)) measure("audible drive, playing", audibleDrive, measured(4));
    return 0;
}
