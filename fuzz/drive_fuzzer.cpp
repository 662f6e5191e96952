// Feeds arbitrary bytes to the cdaudio front end (over the virtual drive's
// mechanism) as commands, one per line, with reply areas of varying length,
// on simulated time. Crashes, reads or writes outside the command or the
// reply area, and broken reply rules abort.

#include "drive/CdFormat.h"
#include "drive/cdaudio/VirtualDrive.h"
#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace spindl;

// A small deterministic stream of choices, seeded from the input itself so
// that plain command texts in the corpus work as they are.
struct Choices {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

std::uint64_t hashOf(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

void check(bool condition)
{
    if (!condition) std::abort();
}

std::vector<TraySlot> discSet()
{
    auto discs = builtInDiscs();
    discs.insert(discs.begin() + 1, tocOfLengths({"2:30"}));
    discs.insert(discs.begin() + 2, std::nullopt);
    return discs;
}

std::uint16_t replyLength(Choices& choices)
{
    static constexpr std::array<std::uint16_t, 12> usual = {0, 1, 2, 3, 4, 6, 8, 9, 11, 12, 16, 1024};
    const auto pick = choices.next();
    if (pick % 4 == 0) return static_cast<std::uint16_t>(pick / 4 % 1100);
    return usual[pick / 4 % usual.size()];
}

Milliseconds pause(Choices& choices)
{
    const auto pick = choices.next();
    switch (pick % 4) {
    case 0: return Milliseconds(0);
    case 1: return Milliseconds(pick / 4 % 50);
    case 2: return Milliseconds(pick / 4 % 5000);
    default: return Milliseconds(pick / 4 % 400000);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SimulatedClock clock;
    VirtualDrive drive(clock, discSet(), VirtualDrive::Options{});
    Choices choices{hashOf(data, size)};
    drive.mciSendString("open cdaudio", nullptr, 0, 0);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int commands = 0; start <= input.size() && commands < 64; ++commands) {
        auto end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const auto line = input.substr(start, end - start);
        start = end + 1;

        // The command in a heap block of exactly its size, so that reading
        // past its NUL is caught.
        std::vector<char> command(line.begin(), line.end());
        command.push_back('\0');
        const std::uint16_t length = replyLength(choices);
        const bool noArea = choices.next() % 16 == 0;
        // Exactly `length` characters; with length 0 one that must stay untouched.
        std::vector<char> area(std::max<std::size_t>(length, 1), 'Z');
        char* reply = noArea ? nullptr : area.data();
        const auto result = drive.mciSendString(command.data(), reply, length, 0);

        if (reply && length > 0) {
            check(std::find(area.begin(), area.end(), '\0') != area.end());
            if (result != 0) check(area[0] == '\0');
        }
        if (reply && length == 0) check(area[0] == 'Z');
        const auto mode = drive.mode();
        check(mode == "stopped" || mode == "playing" || mode == "paused" || mode == "open" || mode == "not ready");
        check(drive.positionFrames() >= 0);
        check(drive.currentTrack() >= 0 && drive.currentTrack() <= 99);
        clock.advanceBy(pause(choices));
    }
    return 0;
}
