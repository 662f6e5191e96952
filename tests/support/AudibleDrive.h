#pragma once

// The cdaudio device over the streaming mechanism: the drive as the player
// plays it, for the tests and the bench. Out of the box it runs in simulated
// time: the reader inline, the sound output a silent sink on the clock (kept
// as `sink`, behind `probe`, made on the first play, keeping what it hears
// when `capture` is set by then), and the lines the drive tells kept in
// `reported`. It plays a disc source of the caller's, or discs
// of its own behind a changer's door:
//
//   test::AudibleDrive drive(clock, {disc}, {0ms, 0ms});
//   drive.device.mciSendString("play cdaudio from 3", nullptr, 0, 0);

#include "drive/audio/SilentSink.h"
#include "drive/cdaudio/CdAudioDevice.h"
#include "drive/mechanism/StreamingMechanism.h"
#include "platform/Clock.h"
#include "tests/support/DiscChangerFake.h"
#include "tests/support/SinkProbe.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace spindl::test {

struct AudibleDriveOptions {
    bool threaded = false;
    // The sound output; empty: the silent sink above (paced by a thread of
    // its own when threaded).
    StreamingMechanism::SinkFactory sink;
    bool deemphasis = true;
    Milliseconds latency{0}; // what each call of the device costs
};

class AudibleDrive {
public:
    using Options = AudibleDriveOptions;

    AudibleDrive(DiscSource& source, Clock& clock, Options options = {})
        : clock_(clock),
          options_(std::move(options)),
          source_(source),
          device(clock, mechanism(), {options_.latency})
    {
    }

    // Over a changer of its own holding `discs` (a null one is an empty slot).
    AudibleDrive(Clock& clock, std::vector<std::shared_ptr<DiscImage>> discs, ChangerDoor::Delays delays,
                 Options options = {})
        : clock_(clock),
          options_(std::move(options)),
          ownChanger_(std::make_unique<DiscChangerFake>(clock, std::move(discs), delays)),
          source_(*ownChanger_),
          device(clock, mechanism(), {options_.latency})
    {
    }

    AudibleDrive(const AudibleDrive&) = delete;
    AudibleDrive& operator=(const AudibleDrive&) = delete;

    // The changer of its own.
    DiscChangerFake& changer() { return *ownChanger_; }

private:
    std::unique_ptr<DriveMechanism> mechanism()
    {
        StreamingMechanism::Options options;
        options.threaded = options_.threaded;
        options.deemphasis = options_.deemphasis;
        options.report = [this](const std::string& line) { reported.push_back(line); };
        options.sink = options_.sink ? options_.sink : [this]() -> std::unique_ptr<AudioSink> {
            auto made = std::make_unique<SilentSink>(clock_, options_.threaded ? SilentSink::Pacing::ownThread
                                                                               : SilentSink::Pacing::onDemand);
            sink = made.get();
            sink->capture(capture);
            auto probed = std::make_unique<SinkProbe>(std::move(made));
            probe = probed.get();
            return probed;
        };
        auto made = std::make_unique<StreamingMechanism>(source_, std::move(options));
        streaming = made.get();
        return made;
    }

    // In this order: what the device's mechanism is made of comes first.
    Clock& clock_;
    Options options_;
    std::unique_ptr<DiscChangerFake> ownChanger_;
    DiscSource& source_;

public:
    // The lines the drive told, on the thread that sends the commands.
    std::vector<std::string> reported;
    bool capture = false;                    // whether the silent sink keeps what it hears
    SilentSink* sink = nullptr;              // the silent sink, once made
    SinkProbe* probe = nullptr;              // around it
    StreamingMechanism* streaming = nullptr; // the device's mechanism
    CdAudioDevice device;
};

} // namespace spindl::test
