#pragma once

// The player's sources as the desktop hands them disc images and drives:
// the answers of the work they start run on the test's thread when the test
// waits for them, and the window's clicks for a change of disc are noted.

#include "app/PlayerSources.h"
#include "tests/support/Mailbox.h"

#include <gtest/gtest.h>

namespace spindl::test {

using app::BackgroundWork;
using app::OpenedSource;
using app::PlayerSources;

class HandOver {
public:
    HandOver(Clock& clock, OpenedSource opened, CdromSystem& system = linuxCdromSystem(),
             SoundFileOpener openSoundFile = openSoundFileThroughModule)
        : sources(
              clock, std::move(opened), work_, [this](bool thenPlay) { changes.push_back(thenPlay); }, system,
              std::move(openSoundFile))
    {
    }

    // The outcome of a hand-over, once it has come.
    using Outcome = std::shared_ptr<std::optional<DiscOpener::Outcome>>;

    // Hands `handed` over; its outcome comes at finish().
    Outcome begin(const std::vector<std::string>& handed)
    {
        auto outcome = std::make_shared<std::optional<DiscOpener::Outcome>>();
        sources.open(handed, [outcome](const DiscOpener::Outcome& given) { *outcome = given; });
        return outcome;
    }
    // Waits for the answer of its work and runs it.
    DiscOpener::Outcome finish(const Outcome& outcome)
    {
        while (!*outcome) {
            if (!answers_.run(1)) {
                ADD_FAILURE() << "no answer came";
                return {};
            }
        }
        return **outcome;
    }
    DiscOpener::Outcome open(const std::vector<std::string>& handed) { return finish(begin(handed)); }
    DiscOpener::Outcome chooseDrive(const std::string& node)
    {
        auto outcome = std::make_shared<std::optional<DiscOpener::Outcome>>();
        sources.chooseDrive(node, [outcome](const DiscOpener::Outcome& given) { *outcome = given; });
        return finish(outcome);
    }
    // Whether an answer has come and waits to be run.
    bool answered() { return answers_.waiting() > 0; }

    // Opens and closes the bay's door, each move settled.
    void cycleDoor(SimulatedClock& clock)
    {
        DiscSource& bay = sources.source();
        bay.openTray();
        clock.advanceBy(Milliseconds(10000));
        bay.tray();
        bay.closeTray();
        clock.advanceBy(Milliseconds(10000));
        // A drive answers "not ready" for a while after its tray went in.
        for (int poll = 0; poll < 10 && bay.tray() == TrayState::settling; ++poll) {
        }
    }
    // The track count of the disc in the bay; 0 for none.
    std::size_t tracks()
    {
        const DiscToc* toc = sources.source().toc();
        return toc ? toc->tracks.size() : 0;
    }

    std::vector<bool> changes; // thenPlay of each change of disc asked of the window

private:
    Mailbox answers_;
    BackgroundWork work_{[this](std::function<void()> answer) { answers_.post(std::move(answer)); }};

public:
    PlayerSources sources;
};

} // namespace spindl::test
