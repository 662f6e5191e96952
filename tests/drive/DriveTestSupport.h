#pragma once

#include "drive/cdaudio/CdAudioDevice.h"
#include "drive/cdaudio/VirtualDrive.h"
#include "platform/Clock.h"
#include "tests/support/AudibleDrive.h"
#include "tests/support/PatternDiscImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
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
inline DiscToc twelveTracks()
{
    return *tocOfLengths(
        {"4:12", "3:05", "5:41", "3:58", "4:30", "2:49", "3:33", "5:02", "4:16", "3:21", "4:45", "5:58"});
}

inline DiscToc oneTrack()
{
    return *tocOfLengths({"2:30"});
}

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
    return out << "{" << s.mode << ", frame " << s.position << ", track " << s.track << ", audio " << s.left << s.right
               << ", open " << s.open << ", " << s.format << ", slot " << s.slot << "}";
}

// The drives the command tables run against.
enum class Backend {
    virtualDrive, // the front end over the simulated mechanism
    audibleDrive, // the front end over the streaming mechanism: in-memory discs, a silent sink
};

inline void PrintTo(Backend backend, std::ostream* out)
{
    *out << (backend == Backend::virtualDrive ? "the virtual drive" : "the audible drive");
}

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::virtualDrive ? "VirtualDrive" : "AudibleDrive";
}

inline const auto bothBackends = ::testing::Values(Backend::virtualDrive, Backend::audibleDrive);

// The audible drive's discs: in-memory images, a null disc an empty slot.
inline std::vector<std::shared_ptr<DiscImage>> patternImages(const std::vector<TraySlot>& discs,
                                                             test::PatternDiscImage::Samples samples)
{
    std::vector<std::shared_ptr<DiscImage>> slots;
    for (const auto& disc : discs) {
        slots.push_back(disc ? std::make_shared<test::PatternDiscImage>(*disc, samples) : nullptr);
    }
    return slots;
}

// An inline audible drive whose every call costs `latency`.
inline test::AudibleDrive::Options costing(Milliseconds latency)
{
    test::AudibleDrive::Options options;
    options.latency = latency;
    return options;
}

// A drive on its own simulated clock.
struct DriveRig {
    explicit DriveRig(Backend backend, std::vector<TraySlot> discs = {twelveTracks()},
                      VirtualDrive::Options options = instant(),
                      test::PatternDiscImage::Samples samples = test::PatternDiscImage::Samples::silence)
        : virtualDrive(backend == Backend::virtualDrive ? std::make_unique<VirtualDrive>(clock, discs, options)
                                                        : nullptr),
          audible(backend == Backend::audibleDrive
                      ? std::make_unique<test::AudibleDrive>(clock, patternImages(discs, samples), options.door,
                                                             costing(options.latency))
                      : nullptr),
          drive(virtualDrive ? static_cast<CdAudioDevice&>(*virtualDrive) : audible->device)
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

    std::size_t traySlot() const { return virtualDrive ? virtualDrive->traySlot() : audible->changer().slot(); }

    SimulatedClock clock;
    std::unique_ptr<VirtualDrive> virtualDrive;
    std::unique_ptr<test::AudibleDrive> audible; // the changer, the streaming mechanism, a silent sink
    CdAudioDevice& drive;
};

inline Snapshot snapshot(DriveRig& rig)
{
    CdAudioDevice& drive = rig.drive;
    return {drive.mode(),         drive.positionFrames(), drive.currentTrack(), drive.leftAudioOn(),
            drive.rightAudioOn(), drive.deviceOpen(),     drive.timeFormat(),   rig.traySlot()};
}

} // namespace spindl::drive_test
