#pragma once

#include "platform/Clock.h"

#include <cstdint>

namespace spindl {

// The media control interface's string command call: the only way to a CD
// drive. Implementations: the cdaudio device (the virtual drive, the audible
// drive), the recording wrapper and the scripted fake.
class MciService {
public:
    virtual ~MciService() = default;

    // Carries out `command`, a NUL-terminated text such as "status cdaudio mode";
    // reads nothing past its NUL.
    // Reply: when `reply` is not null and `replyLength` > 0, writes a
    // NUL-terminated reply at the start of `reply` and never more than
    // `replyLength` characters, the NUL included. A failed call writes an empty
    // reply. With `replyLength` 0 nothing is written.
    // `callback` is a window handle for notification; always 0 here.
    // Returns 0 on success, a nonzero error code when the command cannot be
    // carried out. Returns once the device has taken the command: a play goes
    // on by itself afterwards.
    virtual std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                        std::uint16_t callback) = 0;

    // A pacing hint for loops that poll "status cdaudio mode": how long from
    // now its reply (result and text) stays as it is unless a command changes
    // it, that is until a play reaches its end point or the door settles.
    // Milliseconds::max() when nothing is under way; zero when the service
    // cannot tell. Never more than the truth; a change from outside the
    // program (a disc pushed in by hand) is not foreseen. Cheap, sends no
    // command and changes nothing; may be called at any time.
    virtual Milliseconds modeSteadyFor() { return Milliseconds(0); }

    // What the user's hands did to the drive, no command asking: how many
    // times its tray came out or went in (its eject button, a tray pushed)
    // or its disc changed behind a closed door, counted since the service
    // was made and only once the tray has settled; and whether the tray is
    // out now. For a window that follows the drive. Looks at the drive as a
    // status query does (a real drive: one cheap system call, none while
    // udev tells), sends no command and may be called at any time. A drive
    // whose door only commands move (the built-in discs, disc images)
    // answers {0, false} for ever.
    struct HandChanges {
        std::uint64_t count = 0;
        bool trayOut = false;
        friend bool operator==(const HandChanges&, const HandChanges&) = default;
    };
    virtual HandChanges handChanges() { return {}; }
};

} // namespace spindl
