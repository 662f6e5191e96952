#pragma once

// An optical drive as MMC describes it, answering SCSI command blocks: the
// tray and the user's hands on it, a disc spinning up, unit attentions and
// media events after a change, READ TOC (formats 0, 1, 2 and 5), READ CD
// with and without C2 error pointers, READ SUB-CHANNEL for the catalogue
// number, SET CD SPEED and SET STREAMING, MODE SENSE's capabilities page,
// START STOP UNIT and PREVENT ALLOW MEDIUM REMOVAL, with the sense data a
// drive gives (02/3A/00 no medium, 02/04/01 becoming ready, 03/11/05 an
// unreadable sector, 05/xx/xx refused commands).
//
// Time: with a simulated clock the drive spins up in its time and reads take
// the time of the speed they run at (the clock moves on by it); without one
// everything happens at once. A drive with a clock is for one thread only.
// Without a clock every method may be called from any thread.

#include "tests/fakecd/FakeCdDisc.h"

#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace spindl::fakecd {

struct Sense {
    std::uint8_t key = 0;
    std::uint8_t asc = 0;
    std::uint8_t ascq = 0;
    friend bool operator==(const Sense&, const Sense&) = default;
};

namespace sense {
inline constexpr Sense none{};
inline constexpr Sense noMedium{0x02, 0x3A, 0x00};
inline constexpr Sense noMediumTrayClosed{0x02, 0x3A, 0x01};
inline constexpr Sense noMediumTrayOpen{0x02, 0x3A, 0x02};
inline constexpr Sense becomingReady{0x02, 0x04, 0x01};
inline constexpr Sense unrecoveredRead{0x03, 0x11, 0x05}; // L-EC uncorrectable
inline constexpr Sense invalidOpcode{0x05, 0x20, 0x00};
inline constexpr Sense outOfRange{0x05, 0x21, 0x00};
inline constexpr Sense invalidField{0x05, 0x24, 0x00};
inline constexpr Sense removalPrevented{0x05, 0x53, 0x02};
inline constexpr Sense illegalModeForTrack{0x05, 0x64, 0x00};
inline constexpr Sense mediumChanged{0x06, 0x28, 0x00};
} // namespace sense

// How one command ended: GOOD, or CHECK CONDITION with sense data.
struct Outcome {
    Outcome(Sense s = {}, std::size_t moved = 0, std::optional<std::int64_t> at = {})
        : sense(s),
          transferred(moved),
          lba(at)
    {
    }
    Sense sense;
    std::size_t transferred = 0;     // bytes moved, in or out
    std::optional<std::int64_t> lba; // the sector a read failed on (sense information)
    bool good() const { return sense.key == 0; }
};

// The media event classes' codes (GET EVENT STATUS NOTIFICATION, media class).
enum class MediaEvent : std::uint8_t { none = 0, ejectRequest = 1, newMedia = 2, mediaRemoval = 3 };

class Drive {
public:
    enum class Mechanism {
        tray,  // a motorised tray: it opens and closes on command
        popUp, // a laptop's tray: it opens on command, a hand pushes it in
        slot,  // slot-in: the disc is pulled in when it is pushed into the slot
    };

    struct Options {
        Mechanism mechanism = Mechanism::tray;
        bool readCd = true;     // takes READ CD at all (else 05/20/00)
        bool c2Pointers = true; // gives C2 error pointers (else the field is refused, 05/24/00)
        bool setCdSpeed = true;
        bool setStreaming = true;
        // A missing medium is 02/3A/00 whatever the tray, as most drives say;
        // false: 3A/01 with the tray in, 3A/02 with it out.
        bool plainNoMedium = true;
        // The speeds it reads at, times the audio rate, slowest first; it
        // starts at the fastest.
        std::vector<int> speeds{4, 8, 16, 24, 32, 40, 48};
        Milliseconds spinUp{1500};
        // What a sector it cannot read costs: its own retries.
        Milliseconds unreadableCost{1200};
    };

    explicit Drive(Options options, SimulatedClock* clock = nullptr);
    Drive() : Drive(Options{}) {}

    // --- The user's hands -------------------------------------------------
    // Puts `disc` in: on a tray that is out, or behind the door of a drive
    // that is in (a changer, a slot: the drive takes it up and spins up).
    // Null takes the disc out.
    void insert(std::optional<Disc> disc);
    // The eject button: the tray comes out (the disc on it), unless the door
    // is locked, when only an eject request is told.
    void pressEjectButton();
    // A hand pushes the tray in; the disc on it (if any) spins up.
    void pushTrayIn();
    bool trayOut() const;
    bool hasDisc() const;
    // Lets `duration` pass on the drive's clock: a host waiting for it.
    void wait(Milliseconds duration);

    // --- The host's side ----------------------------------------------------
    // Runs one command block. `data` is the data-in buffer (the drive writes
    // at most its size) or, for commands that take data, the data-out one.
    Outcome execute(std::span<const std::uint8_t> command, std::span<std::uint8_t> data);

    // --- What the drive was told ------------------------------------------
    int speed() const;                  // times the audio rate, now
    std::vector<int> speedsSet() const; // every speed the host asked for, in order (SET CD SPEED, SET STREAMING)
    bool locked() const;

private:
    using Lock = std::unique_lock<std::mutex>;
    Milliseconds now() const { return clock_ ? clock_->now() : Milliseconds(0); }
    void spend(std::int64_t microseconds);
    // The medium's state before a command: a sense when not ready, or none.
    Sense readiness() const;
    void changed(MediaEvent event);
    // A disc has come in: a unit attention, then not ready while it spins up.
    void startSpinning();
    void setSpeed(int kilobytesPerSecond);

    Outcome testUnitReady();
    Outcome startStop(std::span<const std::uint8_t> cdb);
    Outcome readToc(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data);
    Outcome readCd(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data);
    Outcome readSubChannel(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data);
    Outcome modeSense(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data);
    Outcome eventStatus(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data);
    Outcome setStreaming(std::span<const std::uint8_t> data);
    Outcome inquiry(std::span<std::uint8_t> data);

    const Options options_;
    SimulatedClock* const clock_;
    mutable std::mutex mutex_;
    bool trayOut_ = false;
    std::optional<Disc> disc_;
    Milliseconds readyAt_{0};
    bool unitAttention_ = false;
    bool locked_ = false;
    std::deque<MediaEvent> events_;
    int speed_;
    std::vector<int> speedsSet_;
    std::int64_t owedMicroseconds_ = 0; // read time below a millisecond, carried on
};

} // namespace spindl::fakecd
