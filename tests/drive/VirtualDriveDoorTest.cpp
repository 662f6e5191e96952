// The door: "not ready" while it moves, "open" while open, and the next disc
// of the set taken up when it closes.

#include "DriveTestSupport.h"

namespace spindl {
namespace {

using namespace drive_test;
using namespace std::chrono_literals;

// Gives each test an opened drive in tmsf with three slots: twelve tracks, one track, and an empty
// one. Tests move between them by opening and closing the door.
class DriveDoor : public ::testing::TestWithParam<Backend> {
protected:
    DriveDoor() : rig(GetParam(), {twelveTracks(), oneTrack(), std::nullopt}, options()) {}

    // Static, because the constructor needs it before the rig exists and one test builds rigs of
    // its own with it. The two delays differ, so a mix-up of opening and closing would show.
    static VirtualDrive::Options options()
    {
        auto o = instant();
        o.door.open = 1000ms;
        o.door.close = 2000ms;
        return o;
    }

    void SetUp() override { rig.run({"open cdaudio", "set cdaudio time format tmsf"}); }

    std::string mode() { return rig.reply("status cdaudio mode"); }

    // Advances by exactly the opening delay, so the door has just settled on return. Change it
    // together with options().
    void openDoor()
    {
        rig.run({"set cdaudio door open"});
        rig.advance(1000ms);
    }
    // Closing is what moves on to the next slot, so each call after openDoor() changes the disc.
    void closeDoor()
    {
        rig.run({"set cdaudio door closed"});
        rig.advance(2000ms);
    }

    DriveRig rig;
};
INSTANTIATE_TEST_SUITE_P(, DriveDoor, bothBackends, backendName);

// A door move reads "not ready" for its delay, then settles: open with no
// disc to ask about, or closed on the next disc, stopped at track 1.
TEST_P(DriveDoor, AMoveReadsNotReadyForItsDelayThenSettles)
{
    struct Reads {
        const char* query;
        std::uint32_t result;
        const char* reply;
    };
    struct Move {
        const char* name;
        std::vector<const char*> before; // with the door as it is at start
        // Marks the row whose last query switches the audio off, for the check after the loop over
        // the queries.
        bool opens;
        const char* command;
        Milliseconds delay;
        const char* settled;
        std::vector<Reads> after;
    };
    const std::uint32_t noMedia = mci_error::noMedia;
    // The closing row opens the door in its preparation and finds the second disc afterwards, one
    // track of 2:30. The queries of a row run in order on the same drive.
    const Move moves[] = {
        {"opening a playing drive",
         {"play cdaudio from 3"},
         true,
         "set cdaudio door open",
         1000ms,
         "open",
         {{"status cdaudio media present", 0, "false"},
          {"status cdaudio ready", 0, "false"},
          {"status cdaudio number of tracks", noMedia, ""},
          {"status cdaudio position", noMedia, ""},
          {"status cdaudio current track", noMedia, ""},
          {"status cdaudio length", noMedia, ""},
          // The settings of the device stay usable with the door open.
          {"status cdaudio time format", 0, "tmsf"},
          {"set cdaudio audio all off", 0, ""}}},
        {"closing on the next disc",
         {"seek cdaudio to 9", "set cdaudio door open"},
         false,
         "set cdaudio door closed",
         2000ms,
         "stopped",
         {{"status cdaudio number of tracks", 0, "1"},
          {"status cdaudio position", 0, "01:00:00:00"},
          {"status cdaudio length", 0, "00:02:30"},
          {"status cdaudio media present", 0, "true"}}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        // Hides the fixture's rig, since each row needs a drive that is still on the first slot.
        DriveRig rig(GetParam(), {twelveTracks(), oneTrack(), std::nullopt}, options());
        rig.run({"open cdaudio", "set cdaudio time format tmsf"});
        for (const char* command : m.before) rig.run({command});
        // Serves both rows: the play runs for a second, and the door opened in the other row has
        // time to settle.
        rig.advance(1000ms);
        rig.run({m.command});
        EXPECT_EQ(rig.reply("status cdaudio mode"), "not ready");
        EXPECT_EQ(rig.send("status cdaudio number of tracks").result, mci_error::deviceNotReady);
        // One millisecond before the end the door must still be moving, and the next millisecond
        // must settle it, which fixes the delay exactly.
        rig.advance(m.delay - 1ms);
        EXPECT_EQ(rig.reply("status cdaudio mode"), "not ready");
        rig.advance(1ms);
        EXPECT_EQ(rig.reply("status cdaudio mode"), m.settled);
        for (const Reads& r : m.after) {
            const Sent sent = rig.send(r.query);
            EXPECT_EQ(sent.result, r.result) << r.query;
            EXPECT_EQ(sent.reply, r.reply) << r.query;
        }
        // Shows that the audio command sent with the door open took effect and wasn't merely
        // accepted.
        if (m.opens) {
            EXPECT_FALSE(rig.drive.audioOn());
        }
    }
}

TEST_P(DriveDoor, TheDiscSetCyclesThroughAnEmptySlot)
{
    struct Step {
        std::size_t slot;
        const char* mode;
        std::uint32_t tracksResult;
        const char* tracks;
    };
    // Three slots give 1, 2, 0, 1: the set wraps round, and the empty slot takes its turn like a
    // disc.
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

// The mode reads "open" both for an open door and for a closed, empty tray. The final "not ready"
// tells them apart: the door really starts to move.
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
    // Must not count as a door cycle, which would end the play and take up slot 1.
    rig.run({"set cdaudio door closed"});
    EXPECT_EQ(mode(), "playing");
    EXPECT_EQ(rig.traySlot(), 0u);

    openDoor();
    // A second move would read "not ready" here, so the mode "open" shows that none was started.
    rig.run({"set cdaudio door open"});
    EXPECT_EQ(mode(), "open");
}

TEST_P(DriveDoor, ThePlayStopsWhenTheDoorOpens)
{
    rig.run({"play cdaudio from 2"});
    openDoor();
    closeDoor();
    // Gives a play left over from the old disc time to show itself on the new one; the position
    // must still be the start of track 1.
    rig.advance(10s);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(rig.reply("status cdaudio position"), "01:00:00:00");
}

} // namespace
} // namespace spindl
