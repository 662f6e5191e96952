#pragma once

#include "platform/Clock.h"
#include "platform/MciService.h"
#include "platform/virtual_drive/Disc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace spindl {

// MCI result codes the virtual drive gives. 0 is success.
namespace mci_error {
inline constexpr std::uint32_t unrecognizedKeyword = 259;
inline constexpr std::uint32_t unrecognizedCommand = 261;
inline constexpr std::uint32_t invalidDeviceName = 263;   // another device, or not opened
inline constexpr std::uint32_t badInteger = 270;
inline constexpr std::uint32_t missingParameter = 273;
inline constexpr std::uint32_t unsupportedFunction = 274;
inline constexpr std::uint32_t paramOverflow = 275;        // the reply does not fit the reply area
inline constexpr std::uint32_t deviceNotReady = 276;
inline constexpr std::uint32_t deviceAlreadyOpen = 288;
inline constexpr std::uint32_t outOfRange = 282;
inline constexpr std::uint32_t extraCharacters = 305;
inline constexpr std::uint32_t noMedia = 284;              // door open or tray empty
} // namespace mci_error

// The embedded CD drive: a state machine over the clock that answers the
// "cdaudio" command texts as a real drive does. Play runs in time and stops at
// its end point; the door takes time to open and to spin a disc up.
class VirtualDrive final : public MciService {
public:
    struct Options {
        Milliseconds latency{1};        // cost of every call, spent on the clock
        Milliseconds openDelay{1000};   // "not ready" after the door opens
        Milliseconds closeDelay{2000};  // "not ready" while a disc spins up
    };

    // The drive holds `discs[0]` with the door closed; each close of the door
    // takes up the next slot of `discs`, cycling.
    VirtualDrive(Clock& clock, std::vector<TraySlot> discs, Options options);
    explicit VirtualDrive(Clock& clock) : VirtualDrive(clock, builtInDiscs(), Options{}) {}

    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override;

    ~VirtualDrive() override;
    VirtualDrive(const VirtualDrive&) = delete;
    VirtualDrive& operator=(const VirtualDrive&) = delete;

    // Read-outs for tests and for a later audible backend; they change nothing.
    std::string mode();               // as "status cdaudio mode" would answer
    long positionFrames();            // absolute frame in the program area
    bool audioOn() const;             // both channels on

    bool leftAudioOn() const;
    bool rightAudioOn() const;
    int currentTrack();               // 1-based; 0 without a disc in the closed drive
    bool deviceOpen() const;          // between "open cdaudio" and "close cdaudio"
    std::string timeFormat() const;   // as "status cdaudio time format" would answer
    std::size_t traySlot() const;     // index into the disc set of the slot last taken up

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace spindl
