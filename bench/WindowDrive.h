#pragma once

#include "platform/MciService.h"

namespace spindl::bench {

// A measurement that stands between the window and its drive: it passes
// every call on (a subclass watches them on the way) and the drive's pacing
// hint and hand changes with them.
class WindowDrive : public MciService {
public:
    // The service the window is to call: `drive`, watched.
    MciService& watch(MciService& drive)
    {
        drive_ = &drive;
        return *this;
    }

    Milliseconds modeSteadyFor() override { return drive_->modeSteadyFor(); }
    HandChanges handChanges() override { return drive_->handChanges(); }

protected:
    MciService* drive_ = nullptr;
};

} // namespace spindl::bench
