#pragma once

#include "platform/Clock.h"
#include "platform/virtual_drive/VirtualDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace spindl::drive_test {

struct Sent {
    std::uint32_t result;
    std::string reply;
};

// Sends `command` with a full reply area and returns the result and the
// reply text; fails the test when the reply is not NUL-terminated.
inline Sent send(MciService& mci, const char* command)
{
    std::array<char, 1024> area;
    area.fill('#');
    const auto result = mci.mciSendString(command, area.data(), static_cast<std::uint16_t>(area.size()), 0);
    const auto end = std::find(area.begin(), area.end(), '\0');
    EXPECT_NE(end, area.end()) << "reply without NUL for " << (command ? command : "(null)");
    return {result, std::string(area.begin(), end)};
}

// Track lengths 4:12 3:05 5:41 3:58 4:30 2:49 3:33 5:02 4:16 3:21 4:45 5:58:
// 51:10 in all; track 7 starts at 24:15.
inline Disc twelveTracks()
{
    return *Disc::fromLengths(
        {"4:12", "3:05", "5:41", "3:58", "4:30", "2:49", "3:33", "5:02", "4:16", "3:21", "4:45", "5:58"});
}

inline Disc oneTrack() { return *Disc::fromLengths({"2:30"}); }

// No latency, so that every time in a test is the time it sets.
inline VirtualDrive::Options instant()
{
    VirtualDrive::Options options;
    options.latency = Milliseconds(0);
    return options;
}

// Everything the drive shows about itself.
struct Snapshot {
    std::string mode;
    long position;
    int track;
    bool left;
    bool right;
    bool open;
    std::string format;
    std::size_t slot;
    bool operator==(const Snapshot&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Snapshot& s)
{
    return out << "{" << s.mode << ", frame " << s.position << ", track " << s.track << ", audio " << s.left
               << s.right << ", open " << s.open << ", " << s.format << ", slot " << s.slot << "}";
}

inline Snapshot snapshot(VirtualDrive& drive)
{
    return {drive.mode(),          drive.positionFrames(), drive.currentTrack(), drive.leftAudioOn(),
            drive.rightAudioOn(),  drive.deviceOpen(),     drive.timeFormat(),   drive.traySlot()};
}

// A drive on its own simulated clock.
struct DriveRig {
    explicit DriveRig(std::vector<TraySlot> discs = {twelveTracks()},
                      VirtualDrive::Options options = instant())
        : drive(clock, std::move(discs), options)
    {
    }

    Sent send(const char* command) { return drive_test::send(drive, command); }

    // Sends commands that must succeed.
    void run(std::initializer_list<const char*> commands)
    {
        for (const char* command : commands) EXPECT_EQ(send(command).result, 0u) << command;
    }

    std::string reply(const char* command)
    {
        const auto sent = send(command);
        EXPECT_EQ(sent.result, 0u) << command;
        return sent.reply;
    }

    void advance(Milliseconds duration) { clock.advanceBy(duration); }

    SimulatedClock clock;
    VirtualDrive drive;
};

} // namespace spindl::drive_test
