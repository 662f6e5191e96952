// What a user's hands do to the drive, as tray() counts it: a change the
// tray settles on that no move of the player's explains.
#include "tests/cdrom/CdromFixture.h"

#include <functional>

namespace spindl::test {
namespace {

struct Step {
    std::function<void(SimulatedCdrom&)> act; // then tray()
    std::uint64_t count;                      // changesByHand() after it
};

void pulledOut(SimulatedCdrom& c)
{
    c.drive.status = CdromDriveStatus::trayOpen;
}
void pushedIn(SimulatedCdrom& c)
{
    c.drive.status = CdromDriveStatus::discOk;
    c.drive.mediaChangedFlag = true;
}

TEST(CdromHands, CountWhatTheTraySettlesOnThatThePlayerDidNotAsk)
{
    struct Case {
        const char* name;
        std::function<void(SimulatedCdrom&)> setUp;
        std::vector<Step> steps;
    } const cases[] = {
        {"the first look counts nothing", {}, {{[](SimulatedCdrom&) {}, 0}}},
        {"pulled out, then pushed in", {}, {{pulledOut, 1}, {pulledOut, 1}, {pushedIn, 2}}},
        {"pushed in empty", {}, {{pulledOut, 1}, {[](SimulatedCdrom& c) { c.drive.changeDisc(std::nullopt); }, 2}}},
        {"a disc changed behind the door",
         {},
         {{[](SimulatedCdrom& c) { c.drive.changeDisc(FakeDisc::audio({4000})); }, 1}}},
        // The drive says the disc was changed though it is the same.
        {"out and in between two looks", {}, {{[](SimulatedCdrom& c) { c.drive.mediaChangedFlag = true; }, 1}}},
        {"spinning up is no change yet",
         {},
         {{pulledOut, 1}, {[](SimulatedCdrom& c) { c.drive.status = CdromDriveStatus::notReady; }, 1}, {pushedIn, 2}}},
        {"the player's own eject and close",
         {},
         {{[](SimulatedCdrom& c) { c.source().openTray(); }, 0},
          {[](SimulatedCdrom& c) { c.source().closeTray(); }, 0},
          {[](SimulatedCdrom&) {}, 0}}},
        // The player asked, but the tray stays out until a hand pushes it.
        {"a close the drive cannot make",
         [](SimulatedCdrom& c) { c.drive.capabilities.closeTray = false; },
         {{[](SimulatedCdrom& c) { c.source().openTray(); }, 0},
          {[](SimulatedCdrom& c) { c.source().closeTray(); }, 0},
          {pushedIn, 1}}},
        // A loaded tray is not asked until udev tells of a change.
        {"with udev's events",
         [](SimulatedCdrom& c) { c.system.udev = true; },
         {{pulledOut, 0}, {[](SimulatedCdrom& c) { c.system.sendEvent("/dev/sr0", CdromEvent::mediaChanged); }, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCdrom cdrom;
        if (c.setUp) c.setUp(cdrom);
        ASSERT_EQ(cdrom.source().tray(), TrayState::loaded);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            c.steps[i].act(cdrom);
            cdrom.source().tray();
            cdrom.source().tray(); // a second look counts nothing more
            EXPECT_EQ(cdrom.source().changesByHand(), c.steps[i].count);
        }
    }
}

} // namespace
} // namespace spindl::test
