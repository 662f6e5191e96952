// The door: "not ready" while it moves, "open" while open, and the next disc
// of the set taken up when it closes.

#include "DriveTestSupport.h"

namespace spindl {
namespace {

using namespace drive_test;
using namespace std::chrono_literals;

class DriveDoor : public ::testing::TestWithParam<Backend> {
protected:
    DriveDoor() : rig(GetParam(), {twelveTracks(), oneTrack(), std::nullopt}, options()) {}

    static VirtualDrive::Options options()
    {
        auto o = instant();
        o.door.open = 1000ms;
        o.door.close = 2000ms;
        return o;
    }

    void SetUp() override { rig.run({"open cdaudio", "set cdaudio time format tmsf"}); }

    std::string mode() { return rig.reply("status cdaudio mode"); }

    void openDoor()
    {
        rig.run({"set cdaudio door open"});
        rig.advance(1000ms);
    }
    void closeDoor()
    {
        rig.run({"set cdaudio door closed"});
        rig.advance(2000ms);
    }

    DriveRig rig;
};
INSTANTIATE_TEST_SUITE_P(, DriveDoor, bothBackends, backendName);

TEST_P(DriveDoor, OpeningGoesThroughNotReadyToOpen)
{
    rig.run({"play cdaudio from 3"});
    rig.run({"set cdaudio door open"});
    EXPECT_EQ(mode(), "not ready");
    EXPECT_EQ(rig.send("status cdaudio number of tracks").result, mci_error::deviceNotReady);
    rig.advance(999ms);
    EXPECT_EQ(mode(), "not ready");
    rig.advance(1ms);
    EXPECT_EQ(mode(), "open");
    EXPECT_EQ(rig.reply("status cdaudio media present"), "false");
    EXPECT_EQ(rig.reply("status cdaudio ready"), "false");
    EXPECT_EQ(rig.send("status cdaudio number of tracks").result, mci_error::noMedia);
    EXPECT_EQ(rig.send("status cdaudio position").result, mci_error::noMedia);
    EXPECT_EQ(rig.send("status cdaudio current track").result, mci_error::noMedia);
    EXPECT_EQ(rig.send("status cdaudio length").result, mci_error::noMedia);
    // The settings of the device stay usable with the door open.
    EXPECT_EQ(rig.reply("status cdaudio time format"), "tmsf");
    rig.run({"set cdaudio audio all off"});
    EXPECT_FALSE(rig.drive.audioOn());
}

TEST_P(DriveDoor, ClosingSpinsUpTheNextDiscStoppedAtTrackOne)
{
    rig.run({"seek cdaudio to 9"});
    openDoor();
    rig.run({"set cdaudio door closed"});
    EXPECT_EQ(mode(), "not ready");
    EXPECT_EQ(rig.send("status cdaudio number of tracks").result, mci_error::deviceNotReady);
    rig.advance(1999ms);
    EXPECT_EQ(mode(), "not ready");
    rig.advance(1ms);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(rig.reply("status cdaudio number of tracks"), "1");
    EXPECT_EQ(rig.reply("status cdaudio position"), "01:00:00:00");
    EXPECT_EQ(rig.reply("status cdaudio length"), "00:02:30");
    EXPECT_EQ(rig.reply("status cdaudio media present"), "true");
}

TEST_P(DriveDoor, TheDiscSetCyclesThroughAnEmptySlot)
{
    struct Step {
        std::size_t slot;
        const char* mode;
        std::uint32_t tracksResult;
        const char* tracks;
    };
    const Step steps[] = {
        {1, "stopped", 0, "1"},
        {2, "open", mci_error::noMedia, ""},
        {0, "stopped", 0, "12"},
        {1, "stopped", 0, "1"},
    };
    for (const Step& step : steps) {
        openDoor();
        closeDoor();
        SCOPED_TRACE("slot " + std::to_string(step.slot));
        EXPECT_EQ(rig.traySlot(), step.slot);
        EXPECT_EQ(mode(), step.mode);
        const auto tracks = rig.send("status cdaudio number of tracks");
        EXPECT_EQ(tracks.result, step.tracksResult);
        EXPECT_EQ(tracks.reply, step.tracks);
    }
}

TEST_P(DriveDoor, AnEmptyTrayReadsOpenButTheDoorCanStillOpen)
{
    openDoor();
    closeDoor();
    openDoor();
    closeDoor(); // the empty slot
    EXPECT_EQ(mode(), "open");
    EXPECT_EQ(rig.send("play cdaudio").result, mci_error::noMedia);
    rig.run({"set cdaudio door open"});
    EXPECT_EQ(mode(), "not ready");
}

TEST_P(DriveDoor, OpeningAnOpenDoorOrClosingAClosedOneChangesNothing)
{
    rig.run({"play cdaudio from 2"});
    rig.run({"set cdaudio door closed"});
    EXPECT_EQ(mode(), "playing");
    EXPECT_EQ(rig.traySlot(), 0u);

    openDoor();
    rig.run({"set cdaudio door open"});
    EXPECT_EQ(mode(), "open");
}

TEST_P(DriveDoor, ThePlayStopsWhenTheDoorOpens)
{
    rig.run({"play cdaudio from 2"});
    openDoor();
    closeDoor();
    rig.advance(10s);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(rig.reply("status cdaudio position"), "01:00:00:00");
}

} // namespace
} // namespace spindl
