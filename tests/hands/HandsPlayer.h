#pragma once

// A whole player over the real Linux drive code and the fake CD drive at the
// system calls, on the headless toolkit and simulated time: the streaming
// mechanism reads inline and plays through a silent sink paced by the clock,
// and the window follows the drive's door as the player does.

#include "bindings/door/DoorFollower.h"
#include "bindings/headless/HeadlessDoorFollowing.h"
#include "bindings/headless/HeadlessToolkit.h"
#include "bindings/headless/RecordingMci.h"
#include "bindings/headless/SequenceRandom.h"
#include "drive/disc/CdromDiscovery.h"
#include "tests/fakecd/FakeCdNode.h"
#include "tests/support/AudibleDrive.h"
#include "tests/support/Readings.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spindl::test {

inline const std::string handsDrivePath = "/dev/spindl-fake-sr0";

class HandsPlayer {
public:
    // Starts with `disc` in the drive, spun up, or with none; the drive's
    // node is at `path`.
    explicit HandsPlayer(std::optional<fakecd::Disc> disc, fakecd::Drive::Options options = {},
                         const std::string& path = handsDrivePath)
        : drive(std::move(options), &clock),
          node(path, drive)
    {
        drive.insert(std::move(disc));
        clock.advanceBy(Milliseconds(2000));
        std::string error;
        source_ = openCdromDrive(linuxCdromSystem(), path, clock, error);
        EXPECT_TRUE(source_) << error;
        test::AudibleDrive::Options audible;
        audible.latency = Milliseconds(1);
        audible_ = std::make_unique<test::AudibleDrive>(*source_, clock, audible);
        recorder_ = std::make_unique<RecordingMci>(audible_->device);
        follower_ = std::make_unique<DoorFollower>(*recorder_, toolkit);
        form_ = std::make_unique<Form1>(Services{*recorder_, follower_->toolkit(), random_, clock});
        follower_->attach(*form_);
        toolkit.attach(*form_);
        following_ = std::make_unique<HeadlessDoorFollowing>(toolkit, *follower_);
        form_->load();
    }
    ~HandsPlayer()
    {
        // The window and the device go before the drive's node.
        following_.reset();
        form_.reset();
        follower_.reset();
        recorder_.reset();
        audible_.reset();
        source_.reset();
    }

    Form1& form() { return *form_; }
    RecordingMci& commands() { return *recorder_; }
    std::size_t errors() const { return errorBoxes(toolkit); }
    // The drive's mode, asked past the window's log.
    std::string mode() { return audible_->device.mode(); }
    // What the drive told the user, a line each.
    const std::vector<std::string>& told() const { return audible_->reported; }

    // Plays track `track` from its cell, as a user would.
    void playTrack(int track)
    {
        toolkit.click(form_->Command5);
        toolkit.click(form_->lbl1[static_cast<std::size_t>(track - 1)]);
        toolkit.click(form_->Command1);
    }

    SimulatedClock clock;
    fakecd::Drive drive;
    fakecd::Node node;
    HeadlessToolkit toolkit{clock};

private:
    SequenceRandom random_{{0.5}};
    std::unique_ptr<LinuxCdrom> source_;
    std::unique_ptr<test::AudibleDrive> audible_;
    std::unique_ptr<RecordingMci> recorder_;
    std::unique_ptr<DoorFollower> follower_;
    std::unique_ptr<Form1> form_;
    std::unique_ptr<HeadlessDoorFollowing> following_;
};

} // namespace spindl::test
