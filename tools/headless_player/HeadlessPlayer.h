#pragma once

#include "bindings/headless/HeadlessToolkit.h"
#include "bindings/headless/RecordingMci.h"
#include "bindings/headless/ScriptedMci.h"
#include "bindings/headless/SequenceRandom.h"
#include "drive/cdaudio/VirtualDrive.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"
#include "ui/Form1.h"

#include <string>
#include <vector>

namespace spindl {

// A whole player on the headless toolkit and simulated time: the window on
// a recording wrapper, over the scripted fake, over the virtual drive.
//
//   HeadlessPlayer player({"4:12", "3:30", "5:01"});
//   player.start();
//   player.toolkit.click(player.form.Command1);
//   player.toolkit.advance(Milliseconds(1000));
struct HeadlessPlayer {
    struct Setup {
        std::vector<TraySlot> discs = builtInDiscs();
        VirtualDrive::Options drive{};
        std::vector<double> randomValues{0.5};
        // False: the recording wrapper and the toolkit keep nothing; their
        // observers still see every call and box (a run that streams them).
        bool keepLogs = true;
    };

    explicit HeadlessPlayer(Setup setup);
    HeadlessPlayer() : HeadlessPlayer(Setup{}) {}
    // One disc in the drive, by its track lengths ("m:ss").
    explicit HeadlessPlayer(const std::vector<std::string_view>& trackLengths);

    // Runs start-up; ticks are delivered from then on.
    void start() { form.load(); }

    // The commands sent since the last call of takeCommands (or since the
    // start), and forgets them.
    std::vector<std::string> takeCommands();

    SimulatedClock clock;
    VirtualDrive drive;
    ScriptedMci scripted; // answers by rule cost the drive's latency
    RecordingMci recorder{scripted};
    HeadlessToolkit toolkit{clock};
    SequenceRandom random;
    Form1 form;
};

} // namespace spindl
