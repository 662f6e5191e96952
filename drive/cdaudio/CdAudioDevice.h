#pragma once

#include "drive/cdaudio/Positions.h"
#include "drive/mechanism/DriveMechanism.h"
#include "platform/Clock.h"
#include "platform/MciErrors.h"
#include "platform/MciService.h"

#include <cstdint>
#include <memory>
#include <string>

namespace spindl {

// The "cdaudio" device: the command language over a drive mechanism. It
// reads a command against the catalogue, reads its arguments in the current
// time format, checks everything (device open, drive ready, disc present,
// ranges), and only then hands the command to the mechanism, so a failed
// command changes nothing and every mechanism gives the same replies. It
// holds what belongs to the device rather than the drive: whether it is
// open, the time format and which audio channels are on.
class CdAudioDevice : public MciService {
public:
    struct Options {
        Milliseconds latency{1}; // cost of every call, spent on the clock
    };

    CdAudioDevice(Clock& clock, std::unique_ptr<DriveMechanism> mechanism, Options options);
    ~CdAudioDevice() override;
    CdAudioDevice(const CdAudioDevice&) = delete;
    CdAudioDevice& operator=(const CdAudioDevice&) = delete;

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override;
    // From the mechanism while the device is open; max() before, when the
    // mode query fails until a command opens the device.
    Milliseconds modeSteadyFor() override;
    // The mechanism's count, and its tray, as a status now finds them; costs
    // no latency.
    HandChanges handChanges() override;

    // Read-outs for tests; they cost no latency and change nothing.
    std::string mode();    // as "status cdaudio mode" would answer
    long positionFrames(); // frame in the program area; 0 without a disc
    int currentTrack();    // 1-based; 0 without a disc in the closed drive
    bool audioOn() const;  // both channels on
    bool leftAudioOn() const;
    bool rightAudioOn() const;
    bool deviceOpen() const;        // between "open cdaudio" and "close cdaudio"
    std::string timeFormat() const; // as "status cdaudio time format" would answer

protected:
    DriveMechanism& mechanism() { return *mechanism_; }

private:
    struct Command;
    std::uint32_t run(const char* text, Command& command);
    std::uint32_t set(Command& command);
    std::uint32_t status(Command& command);
    std::uint32_t seek(Command& command);
    std::uint32_t play(Command& command);

    Clock& clock_;
    std::unique_ptr<DriveMechanism> mechanism_;
    Options options_;
    bool open_ = false;
    cdaudio::TimeFormat format_ = cdaudio::TimeFormat::msf;
    Channels channels_;
};

} // namespace spindl
