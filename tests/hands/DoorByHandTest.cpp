// What a user's hands do to a real drive, and the window following them:
// the tray pulled out while the disc plays, pauses or stands, a disc pushed
// in, a disc changed while the window stands, a tray pushed in empty.
#include "tests/hands/HandsPlayer.h"

#include <functional>

namespace spindl::test {
namespace {

using fakecd::Disc;
using namespace std::chrono_literals;

// Five tracks of 40 s.
Disc fiveTracks()
{
    return Disc::audio({3000, 3000, 3000, 3000, 3000});
}

// Three tracks of 1:00.
Disc threeTracks()
{
    return Disc::audio({4500, 4500, 4500});
}

// Lets simulated time pass in steps of 100 ms until `done` holds; the time
// it took, or nothing when `limit` passed first.
std::optional<Milliseconds> timeUntil(HandsPlayer& p, const std::function<bool()>& done, Milliseconds limit = 10s)
{
    const Milliseconds from = p.clock.now();
    while (!done()) {
        if (p.clock.now() - from >= limit) return std::nullopt;
        p.toolkit.advance(100ms);
    }
    return p.clock.now() - from;
}

bool doorShown(HandsPlayer& p)
{
    return p.form().lbldoor.visible();
}

// The window as its Close CD Door click leaves it, the refresh stopped.
States afterCloseClick()
{
    return with(afterStartUp(), {{"Timer1", "off"}});
}

TEST(DoorByHand, ATrayPulledOutLeavesTheWindowAsItsOpenClickWithinTwoSeconds)
{
    struct Case {
        const char* name;
        std::function<void(HandsPlayer&)> before;
    } const cases[] = {
        {"stopped at start-up", [](HandsPlayer&) {}},
        {"playing",
         [](HandsPlayer& p) {
             p.playTrack(3);
             p.toolkit.advance(5s);
         }},
        {"paused",
         [](HandsPlayer& p) {
             p.playTrack(3);
             p.toolkit.advance(5s);
             p.toolkit.click(p.form().Command2);
             p.toolkit.advance(3s);
         }},
        {"stopped after a play",
         [](HandsPlayer& p) {
             p.playTrack(2);
             p.toolkit.advance(5s);
             p.toolkit.click(p.form().Command5);
         }},
    };
    // The window after its own Open CD Door click, from the stopped state.
    HandsPlayer clicked(fiveTracks(), {}, "/dev/spindl-fake-sr9");
    clicked.toolkit.click(clicked.form().Command4);
    ASSERT_TRUE(clicked.drive.trayOut());
    const States opened = states(clicked.form());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandsPlayer p(fiveTracks());
        c.before(p);
        p.toolkit.advance(300ms);
        p.drive.pressEjectButton();
        const auto took = timeUntil(p, [&] { return doorShown(p); });
        ASSERT_TRUE(took);
        EXPECT_LE(*took, 2s);
        p.toolkit.advance(3s); // and it stays so
        EXPECT_EQ(states(p.form()), opened);
        EXPECT_EQ(p.mode(), "open");
        EXPECT_EQ(p.errors(), 0u);
    }
}

TEST(DoorByHand, ADiscPushedInIsReadAsTheCloseClickReadsIt)
{
    HandsPlayer p(fiveTracks());
    p.playTrack(2);
    p.toolkit.advance(5s);
    p.drive.pressEjectButton();
    ASSERT_TRUE(timeUntil(p, [&] { return doorShown(p); }));
    p.drive.insert(threeTracks());
    p.drive.pushTrayIn();

    // Read once the disc has spun up, within two seconds of that.
    const auto took = timeUntil(p, [&] { return !doorShown(p); });
    ASSERT_TRUE(took);
    EXPECT_LE(*took, 1500ms + 2s);
    EXPECT_EQ(states(p.form()), afterCloseClick());
    EXPECT_EQ(shownCells(p.form()), firstCells(3));
    EXPECT_EQ(p.form().Label7.caption(), "Total Tracks:   3");
    EXPECT_EQ(p.form().Label3.caption(), "CD Length:   03:00");
    EXPECT_EQ(p.errors(), 0u);

    // The new disc plays.
    p.toolkit.click(p.form().Command1);
    p.toolkit.advance(2s);
    EXPECT_EQ(p.mode(), "playing");
}

TEST(DoorByHand, ADiscChangedWhileTheWindowStandsIsSeenWithinTwoSeconds)
{
    struct Case {
        const char* name;
        std::function<void(fakecd::Drive&)> change;
    } const cases[] = {
        // Out and in again between two looks of the window.
        {"a quick hand",
         [](fakecd::Drive& d) {
             d.pressEjectButton();
             d.insert(threeTracks());
             d.pushTrayIn();
         }},
        // A changer's or a slot's: the tray is never seen to move.
        {"behind the door", [](fakecd::Drive& d) { d.insert(threeTracks()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakecd::Drive::Options quick;
        quick.spinUp = 500ms;
        HandsPlayer p(fiveTracks(), quick);
        p.toolkit.advance(5s);
        c.change(p.drive);
        const auto took = timeUntil(p, [&] { return p.form().Label7.caption() == "Total Tracks:   3"; });
        ASSERT_TRUE(took);
        EXPECT_LE(*took, 500ms + 2s);
        EXPECT_EQ(shownCells(p.form()), firstCells(3));
        EXPECT_EQ(states(p.form()), afterCloseClick());
        EXPECT_EQ(p.errors(), 0u);
    }
}

TEST(DoorByHand, ATrayPushedInEmptyShowsTheEmptyTrayWithOneBoxAtMost)
{
    // The window's own clicks on the same hands, for comparison.
    HandsPlayer clicked(fiveTracks(), {}, "/dev/spindl-fake-sr9");
    clicked.toolkit.click(clicked.form().Command4);
    clicked.drive.insert(std::nullopt);
    clicked.toolkit.click(clicked.form().Command3);
    ASSERT_FALSE(clicked.drive.trayOut());

    HandsPlayer p(fiveTracks());
    p.playTrack(4);
    p.toolkit.advance(5s);
    p.drive.pressEjectButton();
    ASSERT_TRUE(timeUntil(p, [&] { return doorShown(p); }));
    p.drive.insert(std::nullopt);
    p.drive.pushTrayIn();
    const auto took = timeUntil(p, [&] { return !doorShown(p); });
    ASSERT_TRUE(took);
    EXPECT_LE(*took, 2s);
    EXPECT_EQ(states(p.form()), states(clicked.form()));
    EXPECT_EQ(shownCells(p.form()), shownCells(clicked.form()));
    EXPECT_EQ(p.form().Label7.caption(), clicked.form().Label7.caption());
    EXPECT_EQ(p.errors(), 1u) << "the one box of the empty tray";
    EXPECT_GT(clicked.errors(), 1u) << "the click's own boxes are the click's";
}

// A click that comes before the window has looked at the drive meets the
// tray out: its failures and the door handlers that follow show one box.
TEST(DoorByHand, AClickThatMeetsTheTrayOutFirstShowsOneBoxForTheWholeChange)
{
    HandsPlayer clicked(fiveTracks(), {}, "/dev/spindl-fake-sr9");
    clicked.toolkit.click(clicked.form().Command4);

    HandsPlayer p(fiveTracks());
    p.drive.pressEjectButton();
    p.toolkit.click(p.form().Command1); // Play: three of its commands fail
    ASSERT_TRUE(timeUntil(p, [&] { return doorShown(p); }));
    EXPECT_EQ(p.errors(), 1u);
    EXPECT_EQ(states(p.form()), states(clicked.form()));
}

TEST(DoorByHand, TheWindowsOwnDoorClicksAreNotFollowedAgain)
{
    HandsPlayer p(fiveTracks());
    p.toolkit.click(p.form().Command4);
    p.toolkit.advance(3s);
    p.toolkit.click(p.form().Command3);
    p.commands().clear();
    p.toolkit.advance(5s);
    for (const std::string& command : p.commands().commands())
        EXPECT_EQ(command.find("door"), std::string::npos) << command;
    EXPECT_EQ(states(p.form()), afterCloseClick());
}

TEST(DoorByHand, ATrayTheDriveCannotPullInIsFollowedWhenAHandPushesIt)
{
    fakecd::Drive::Options laptop;
    laptop.mechanism = fakecd::Drive::Mechanism::popUp;
    HandsPlayer p(fiveTracks(), laptop);
    p.toolkit.click(p.form().Command4);
    p.drive.insert(threeTracks());
    p.toolkit.click(p.form().Command3); // taken, but the tray stays out
    EXPECT_TRUE(p.drive.trayOut());
    p.drive.pushTrayIn();
    ASSERT_TRUE(timeUntil(p, [&] { return p.form().Label7.caption() == "Total Tracks:   3"; }));
    EXPECT_EQ(states(p.form()), afterCloseClick());
    EXPECT_EQ(shownCells(p.form()), firstCells(3));
}

TEST(DoorByHand, AModeWaitsWithTheTrayOutAndEndsWhenItGoesIn)
{
    HandsPlayer p(fiveTracks());
    p.toolkit.click(p.form().cmd_shuf);
    p.toolkit.advance(5s);
    ASSERT_TRUE(p.form().ShuffleFlag);
    p.drive.pressEjectButton();
    ASSERT_TRUE(timeUntil(p, [&] { return doorShown(p); }));
    p.toolkit.advance(5s);
    EXPECT_FALSE(p.form().ShuffleTimer.enabled()) << "nothing plays with the tray out";
    p.drive.pushTrayIn();
    ASSERT_TRUE(timeUntil(p, [&] { return !doorShown(p); }));
    EXPECT_FALSE(p.form().ShuffleFlag);
    EXPECT_EQ(states(p.form()), afterCloseClick());
    EXPECT_EQ(p.errors(), 0u);
}

} // namespace
} // namespace spindl::test
