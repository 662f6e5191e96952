// The command texts the drive takes, the replies it gives, the errors it
// gives for everything else, and the bounds of the reply area.

#include "DriveTestSupport.h"

#include <cstring>

namespace spindl {
namespace {

using namespace drive_test;
using namespace std::chrono_literals;

// Every case runs on the virtual drive and on the audible drive, with the
// same replies.
class DriveCommands : public ::testing::TestWithParam<Backend> {};
// The prefix is left empty, so test names start with the suite itself and end with what
// backendName returns. Each TEST_P below runs once for each value in bothBackends and reads it
// through GetParam().
INSTANTIATE_TEST_SUITE_P(, DriveCommands, bothBackends, backendName);

// One row of the catalogue: after "open cdaudio" and the setup commands, the command must return 0
// and give exactly this reply. Setup commands must succeed too, so one that is meant to fail
// belongs in BadCase.
struct GoodCase {
    std::vector<const char*> setup; // after "open cdaudio"
    const char* command;
    const char* reply;
};

// Walks a table of commands, each on a drive of its own, and compares result and reply text. The
// rows also pin down the disc from twelveTracks(): 12 tracks, 51:10 long in all, track 7 starting
// at 24:15, track 5 lasting 4:30 and track 12 lasting 5:58.
TEST_P(DriveCommands, AnswersTheCatalogueInAFreshDrive)
{
    // A freshly opened drive is in msf, so rows without this command test msf, and the same digits
    // then mean something else: "7" is track 7 in tmsf, while "24:15" is 24 min 15 s from the
    // start of the disc in msf.
    const char* tmsf = "set cdaudio time format tmsf";
    // Numbers agree across formats: track 7 starts at 24:15, which is 24 * 60 + 15 = 1455 s or
    // 1455000 ms, and the disc's 51:10 is 3070000 ms. The length of the whole disc reads
    // "00:51:10", minutes and seconds after a leading 00, while a track's length ends in frames,
    // as in "05:58:00". Left-out trailing fields count as 0, extra leading zeros are accepted, and
    // "from" and "to" may come in either order. The row with "\0 now" shows that the text ends at
    // the first NUL.
    const std::vector<GoodCase> cases = {
        {{}, "status cdaudio mode", "stopped"},
        {{}, "status cdaudio number of tracks", "12"},
        {{}, "status cdaudio current track", "1"},
        {{}, "status cdaudio time format", "msf"},
        {{}, "status cdaudio position", "00:00:00"},
        {{}, "status cdaudio media present", "true"},
        {{}, "status cdaudio ready", "true"},
        {{}, "status cdaudio length", "00:51:10"},
        {{}, "status cdaudio length track 12", "05:58:00"},
        {{}, "status cdaudio position track 7", "24:15:00"},
        {{tmsf}, "status cdaudio time format", "tmsf"},
        {{tmsf}, "status cdaudio position", "01:00:00:00"},
        {{tmsf}, "status cdaudio length", "00:51:10"},
        {{tmsf}, "status cdaudio length track 5", "04:30:00"},
        {{tmsf}, "status cdaudio position track 7", "07:00:00:00"},
        {{tmsf, "seek cdaudio to 7"}, "status cdaudio position", "07:00:00:00"},
        {{tmsf, "seek cdaudio to 7"}, "status cdaudio current track", "7"},
        {{tmsf, "seek cdaudio to 5:00:00:00"}, "status cdaudio position", "05:00:00:00"},
        {{tmsf, "seek cdaudio to 03:02:50:12"}, "status cdaudio position", "03:02:50:12"},
        {{tmsf, "seek cdaudio to 03:3:6"}, "status cdaudio position", "03:03:06:00"},
        {{tmsf, "seek cdaudio to 03:1:00"}, "status cdaudio position", "03:01:00:00"},
        {{tmsf, "seek cdaudio to 3:00:00:074"}, "status cdaudio position", "03:00:00:74"},
        {{tmsf, "seek cdaudio to 05:04:29:74"}, "status cdaudio position", "05:04:29:74"},
        // A track's very end is where the next track starts.
        {{tmsf, "seek cdaudio to 05:4:30"}, "status cdaudio position", "06:00:00:00"},
        {{tmsf, "seek cdaudio to 12"}, "status cdaudio current track", "12"},
        {{tmsf, "seek cdaudio to end"}, "status cdaudio position", "12:05:58:00"},
        {{tmsf, "seek cdaudio to end"}, "status cdaudio current track", "12"},
        {{tmsf, "seek cdaudio to 9", "seek cdaudio to start"}, "status cdaudio position", "01:00:00:00"},
        {{"seek cdaudio to 24:15"}, "status cdaudio current track", "7"},
        {{"seek cdaudio to 24:14:74"}, "status cdaudio current track", "6"},
        {{"seek cdaudio to 24:15", tmsf}, "status cdaudio position", "07:00:00:00"},
        {{"set cdaudio time format milliseconds"}, "status cdaudio time format", "milliseconds"},
        {{"set cdaudio time format ms"}, "status cdaudio length track 1", "252000"},
        {{"set cdaudio time format ms"}, "status cdaudio length", "3070000"},
        {{"set cdaudio time format ms", "seek cdaudio to 1455000", tmsf}, "status cdaudio position", "07:00:00:00"},
        {{"set cdaudio time format ms", "seek cdaudio to 1455000"}, "status cdaudio position", "1455000"},
        {{tmsf, "play cdaudio"}, "status cdaudio mode", "playing"},
        {{tmsf, "play cdaudio from 4 to 5:00:00:00"}, "status cdaudio current track", "4"},
        {{tmsf, "play cdaudio to 2"}, "status cdaudio mode", "playing"},
        {{tmsf, "play cdaudio to 12 from 11"}, "status cdaudio current track", "11"},
        {{tmsf, "play cdaudio from 12 to 13:00:00:00"}, "status cdaudio mode", "playing"},
        {{tmsf, "play cdaudio", "pause cdaudio"}, "status cdaudio mode", "paused"},
        {{tmsf, "play cdaudio", "pause cdaudio", "resume cdaudio"}, "status cdaudio mode", "playing"},
        {{tmsf, "play cdaudio", "stop cdaudio"}, "status cdaudio mode", "stopped"},
        {{"pause cdaudio"}, "status cdaudio mode", "stopped"},
        {{"resume cdaudio"}, "status cdaudio mode", "stopped"},
        {{"stop cdaudio"}, "status cdaudio mode", "stopped"},
        {{"set cdaudio door closed"}, "status cdaudio number of tracks", "12"},
        {{tmsf, "close cdaudio", "open cdaudio"}, "status cdaudio time format", "msf"},
        {{tmsf}, "STATUS CDAudio Number Of Tracks", "12"},
        {{"Set CDAUDIO Time Format TMSF"}, "status cdaudio time format", "tmsf"},
        {{}, "  status\tcdaudio   mode  ", "stopped"},
        {{}, "status cdaudio mode\0 now", "stopped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // A new rig for each row keeps the format, position and mode set by one row away from the
        // next, so rows can be added or moved freely.
        DriveRig rig(GetParam());
        rig.run({"open cdaudio"});
        // Setup results are checked as well, since a refused setup command could otherwise leave
        // the drive in a state that happens to give the expected reply.
        for (const char* command : c.setup) EXPECT_EQ(rig.send(command).result, 0u) << command;
        const auto sent = rig.send(c.command);
        EXPECT_EQ(sent.result, 0u);
        EXPECT_EQ(sent.reply, c.reply);
    }
}

// Runs one session on a single drive, so the order matters: the device must be open before the
// other commands, the format must be tmsf for "3" to mean a track, and "close" has to come last.
TEST_P(DriveCommands, CommandsWithoutAReplyLeaveAnEmptyOne)
{
    DriveRig rig(GetParam());
    for (const char* command : {"open cdaudio", "set cdaudio time format tmsf", "seek cdaudio to 3", "play cdaudio",
                                "pause cdaudio", "stop cdaudio", "close cdaudio"}) {
        // The reply is checked along with the result, because a command that succeeds must still
        // clear the reply area rather than leave old text there.
        const auto sent = rig.send(command);
        EXPECT_EQ(sent.result, 0u) << command;
        EXPECT_EQ(sent.reply, "") << command;
    }
}

// Checks the two channel switches and the combined read-out through the drive's own accessors
// rather than through replies. In these rows audioOn() is true just when left and right are both
// on; one silent channel is enough to make it false.
TEST_P(DriveCommands, AudioChannelsSwitchOnAndOff)
{
    // The three flags are what leftAudioOn(), rightAudioOn() and audioOn() must return once all
    // the commands have run.
    struct Case {
        std::vector<const char*> commands;
        bool left, right, on;
    };
    // The first row sends nothing and so fixes the state after opening: both channels on. The last
    // two rows start from "all off" to show that switching one channel on leaves the other as it
    // was, and that switching both on singly equals "all on".
    const std::vector<Case> cases = {
        {{}, true, true, true},
        {{"set cdaudio audio all off"}, false, false, false},
        {{"set cdaudio audio all off", "set cdaudio audio all on"}, true, true, true},
        {{"set cdaudio audio left off"}, false, true, false},
        {{"set cdaudio audio right off"}, true, false, false},
        {{"set cdaudio audio all off", "set cdaudio audio right on"}, false, true, false},
        {{"set cdaudio audio all off", "set cdaudio audio left on", "set cdaudio audio right on"}, true, true, true},
    };
    for (const auto& c : cases) {
        DriveRig rig(GetParam());
        rig.run({"open cdaudio"});
        for (const char* command : c.commands) EXPECT_EQ(rig.send(command).result, 0u) << command;
        // The row without commands needs its own label, as calling back() on an empty vector is
        // undefined.
        SCOPED_TRACE(c.commands.empty() ? "(none)" : c.commands.back());
        EXPECT_EQ(rig.drive.leftAudioOn(), c.left);
        EXPECT_EQ(rig.drive.rightAudioOn(), c.right);
        EXPECT_EQ(rig.drive.audioOn(), c.on);
    }
}

// ---------------------------------------------------------------------------
// Bad input: a nonzero result, an empty reply and no change at all.

enum class Scene {
    notOpened,   // the device never opened
    playingTmsf, // tmsf, left channel off, playing track 2 up to the start of track 3, 1 s in
    pausedTmsf,  // tmsf, paused 10 s into a play of track 5 to 06:00:30:00
    stoppedMsf,  // msf, stopped at 10:00:00
    stoppedMs,   // milliseconds, stopped at the start
    doorOpen,    // the door open and settled
    doorMoving,  // the door just told to open
    emptyTray,   // the door closed on an empty tray
};

// One refused command, the state it is sent in, and the exact error it must return. The command
// may be nullptr, which is a case of its own, so code that prints it has to allow for that.
struct BadCase {
    Scene scene;
    const char* command;
    std::uint32_t error;
};

// Two identical drives; the bad command goes to one of them. Hidden state
// (end points, timers) shows when both then run on for a while.
struct TwinRigs {
    // Both drives are built from the same arguments and taken through the same steps, so any later
    // difference between them comes from the command sent to one. discsFor is static, which lets
    // the initialiser list call it before the members exist.
    TwinRigs(Backend backend, Scene scene) : a(backend, discsFor(scene)), b(backend, discsFor(scene))
    {
        prepare(a, scene);
        prepare(b, scene);
    }

    // Gives the slots of the changer in the order they come into the tray; the first is in place
    // from the start.
    static std::vector<TraySlot> discsFor(Scene setup)
    {
        // The empty slot comes first so that the drive opens without a disc. The other scenes
        // start with the twelve-track disc, on which the track numbers and times in the table of
        // bad commands rely.
        if (setup == Scene::emptyTray) return {std::nullopt, twelveTracks()};
        return {twelveTracks(), oneTrack()};
    }

    // Brings a rig into the scene with commands and clock steps alone. The times chosen here are
    // used by rows of the table, so changing a position or a wait can change which commands count
    // as out of range.
    static void prepare(DriveRig& rig, Scene setup)
    {
        switch (setup) {
        // No command at all may be sent here, since "open cdaudio" would end the very state this
        // scene stands for.
        case Scene::notOpened: return;
        case Scene::playingTmsf:
            // Format, left channel and end point all differ from those of a freshly opened drive,
            // so a refused command that resets one of them has something to change.
            rig.run({"open cdaudio", "set cdaudio time format tmsf", "set cdaudio audio left off",
                     "play cdaudio from 2 to 3"});
            // One second in, the position is past the start of track 2. That is why "play cdaudio
            // to 2" is out of range in this scene, though the same command works on a fresh drive
            // standing at track 1.
            rig.advance(1s);
            return;
        case Scene::pausedTmsf:
            rig.run({"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 5 to 06:00:30:00"});
            // Ten seconds into track 5 the position is 05:00:10:00. The row "play cdaudio to
            // 5:00:10:00" names exactly that point and is refused, which shows that the end must
            // lie after the start and not on it.
            rig.advance(10s);
            rig.run({"pause cdaudio"});
            return;
        // In msf a lone number counts minutes, so from 10:00:00 "play cdaudio to 5" ends before it
        // begins, and an end of 52 lies beyond the disc's 51:10.
        case Scene::stoppedMsf: rig.run({"open cdaudio", "seek cdaudio to 10:00:00"}); return;
        case Scene::stoppedMs: rig.run({"open cdaudio", "set cdaudio time format milliseconds"}); return;
        case Scene::doorOpen:
            // The time format is set before the door opens, because a moving door refuses that
            // command with deviceNotReady.
            rig.run({"open cdaudio", "set cdaudio time format tmsf", "set cdaudio door open"});
            // The door needs one second to settle, as the pacing cases show with 600 ms left after
            // 400 ms, so five seconds leave it fully open.
            rig.advance(5s);
            return;
        // The clock is not advanced here; one second of it would let the door settle and turn this
        // scene into doorOpen.
        case Scene::doorMoving: rig.run({"open cdaudio", "set cdaudio door open"}); return;
        // Opening the device and setting a format both work without a disc; it takes commands
        // about tracks or positions to get noMedia.
        case Scene::emptyTray: rig.run({"open cdaudio", "set cdaudio time format tmsf"}); return;
        }
    }

    // Receives the bad command.
    DriveRig a;
    // Never sees the bad command and serves as the yardstick for the other drive.
    DriveRig b;
};

// Checks each refused command three ways: the error code and empty reply, a snapshot before and
// after the call, and a run of ten minutes beside a twin. The last catches changes the snapshot
// does not show at once.
TEST_P(DriveCommands, BadInputFailsAndChangesNothing)
{
    using namespace mci_error;
    using S = Scene;
    // The rows also fix the order of the checks: the verb comes before the device name ("plya
    // cdaudio" is an unrecognized command even before opening), and the words come before the
    // state of the door or disc. Some numbers sit on limits: frames run to 74 and seconds to 59,
    // 4294967297 is 2^32 + 1 and would become track 1 if cut to 32 bits, and 05:04:30:01 is one
    // frame past the end of track 5. Seeking to the disc's end by number, as with 3070000 ms, is
    // refused, although "seek cdaudio to end" works.
    const std::vector<BadCase> cases = {
        // before "open cdaudio"
        {S::notOpened, "status cdaudio mode", invalidDeviceName},
        {S::notOpened, "play cdaudio", invalidDeviceName},
        {S::notOpened, "set cdaudio time format tmsf", invalidDeviceName},
        {S::notOpened, "close cdaudio", invalidDeviceName},
        {S::notOpened, "set cdaudio door open", invalidDeviceName},
        {S::notOpened, "open cdrom", invalidDeviceName},
        {S::notOpened, "plya cdaudio", unrecognizedCommand},
        // the device itself
        {S::playingTmsf, "open cdaudio", deviceAlreadyOpen},
        {S::playingTmsf, "status", invalidDeviceName},
        {S::playingTmsf, "status cdrom mode", invalidDeviceName},
        {S::playingTmsf, "status cdaudio2 mode", invalidDeviceName},
        {S::playingTmsf, "stop waveaudio", invalidDeviceName},
        {S::playingTmsf, "mode cdaudio status", unrecognizedCommand},
        // verbs
        {S::playingTmsf, nullptr, unrecognizedCommand},
        {S::playingTmsf, "", unrecognizedCommand},
        {S::playingTmsf, " \t ", unrecognizedCommand},
        {S::playingTmsf, "plya cdaudio", unrecognizedCommand},
        {S::playingTmsf, "eject cdaudio", unrecognizedCommand},
        {S::playingTmsf, "statuss cdaudio mode", unrecognizedCommand},
        {S::playingTmsf, "stat cdaudio mode", unrecognizedCommand},
        // missing words
        {S::playingTmsf, "status cdaudio", missingParameter},
        {S::playingTmsf, "status cdaudio number of", missingParameter},
        {S::playingTmsf, "status cdaudio length track", missingParameter},
        {S::playingTmsf, "status cdaudio position track", missingParameter},
        {S::playingTmsf, "set cdaudio", missingParameter},
        {S::playingTmsf, "set cdaudio door", missingParameter},
        {S::playingTmsf, "set cdaudio time format", missingParameter},
        {S::playingTmsf, "set cdaudio audio all", missingParameter},
        {S::playingTmsf, "seek cdaudio", missingParameter},
        {S::playingTmsf, "seek cdaudio to", missingParameter},
        {S::playingTmsf, "play cdaudio from", missingParameter},
        {S::playingTmsf, "play cdaudio from 3 to", missingParameter},
        // unknown words
        {S::playingTmsf, "status cdaudio moed", unrecognizedKeyword},
        {S::playingTmsf, "status cdaudio number of disks", unrecognizedKeyword},
        {S::playingTmsf, "status cdaudio track", unrecognizedKeyword},
        {S::playingTmsf, "set cdaudio door ajar", unrecognizedKeyword},
        {S::playingTmsf, "set cdaudio time format smpte", unrecognizedKeyword},
        {S::playingTmsf, "set cdaudio audio center off", unrecognizedKeyword},
        {S::playingTmsf, "set cdaudio audio all loud", unrecognizedKeyword},
        {S::playingTmsf, "seek cdaudio 3", unrecognizedKeyword},
        {S::playingTmsf, "play cdaudio fromm 3", unrecognizedKeyword},
        {S::playingTmsf, "play cdaudio from 3 until 4", unrecognizedKeyword},
        // extra words
        {S::playingTmsf, "status cdaudio mode now", extraCharacters},
        {S::playingTmsf, "status cdaudio mode mode", extraCharacters},
        {S::playingTmsf, "stop cdaudio now", extraCharacters},
        {S::playingTmsf, "open cdaudio shareable", extraCharacters},
        {S::playingTmsf, "seek cdaudio to 3 4", extraCharacters},
        {S::playingTmsf, "seek cdaudio to start to end", extraCharacters},
        {S::playingTmsf, "play cdaudio from 3 from 4", extraCharacters},
        {S::playingTmsf, "set cdaudio door open now", extraCharacters},
        // not numbers
        {S::playingTmsf, "seek cdaudio to x", badInteger},
        {S::playingTmsf, "seek cdaudio to begin", badInteger},
        {S::playingTmsf, "seek cdaudio to 3:x", badInteger},
        {S::playingTmsf, "seek cdaudio to 3:", badInteger},
        {S::playingTmsf, "seek cdaudio to :3", badInteger},
        {S::playingTmsf, "seek cdaudio to 3::00", badInteger},
        {S::playingTmsf, "seek cdaudio to 1:2:3:4:5", badInteger},
        {S::playingTmsf, "seek cdaudio to +3", badInteger},
        {S::playingTmsf, "play cdaudio from 3.5", badInteger},
        {S::playingTmsf, "play cdaudio from 3 to 0x4", badInteger},
        {S::playingTmsf, "status cdaudio length track three", badInteger},
        {S::playingTmsf, "status cdaudio length track -x", badInteger},
        // out of range: tracks
        {S::playingTmsf, "seek cdaudio to 0", outOfRange},
        {S::playingTmsf, "seek cdaudio to 13", outOfRange},
        {S::playingTmsf, "seek cdaudio to -1", outOfRange},
        {S::playingTmsf, "seek cdaudio to 3:-1:00", outOfRange},
        {S::playingTmsf, "seek cdaudio to 1000", outOfRange},
        {S::playingTmsf, "seek cdaudio to 99999999999999999999", outOfRange},
        {S::playingTmsf, "seek cdaudio to 13:00:00:00", outOfRange},
        {S::playingTmsf, "status cdaudio length track 0", outOfRange},
        {S::playingTmsf, "status cdaudio length track 13", outOfRange},
        {S::playingTmsf, "status cdaudio length track -1", outOfRange},
        {S::playingTmsf, "status cdaudio length track 4294967297", outOfRange},
        {S::playingTmsf, "status cdaudio position track 13", outOfRange},
        {S::playingTmsf, "play cdaudio from 13", outOfRange},
        {S::playingTmsf, "play cdaudio from 12 to 14", outOfRange},
        // out of range: times within a track and on the disc
        {S::playingTmsf, "seek cdaudio to 03:00:60:00", outOfRange},
        {S::playingTmsf, "seek cdaudio to 03:00:00:75", outOfRange},
        {S::playingTmsf, "seek cdaudio to 05:04:30:01", outOfRange},
        {S::playingTmsf, "seek cdaudio to 12:05:58:00", outOfRange},
        {S::playingTmsf, "seek cdaudio to 05:04:31", outOfRange},
        {S::playingTmsf, "seek cdaudio to 05:05", outOfRange},
        {S::playingTmsf, "seek cdaudio to 12:05:58:00", outOfRange},
        {S::playingTmsf, "seek cdaudio to 12:999:00:00", outOfRange},
        {S::playingTmsf, "play cdaudio from 12 to 13:00:00:01", outOfRange},
        {S::playingTmsf, "play cdaudio from 12 to 13:00:01", outOfRange},
        // end points not after the start
        {S::playingTmsf, "play cdaudio from 4 to 3", outOfRange},
        {S::playingTmsf, "play cdaudio from 4 to 4", outOfRange},
        {S::playingTmsf, "play cdaudio from 4:00:00:01 to 4", outOfRange},
        {S::playingTmsf, "play cdaudio to 1", outOfRange},
        {S::playingTmsf, "play cdaudio to 2", outOfRange},
        {S::pausedTmsf, "play cdaudio to 5:00:10:00", outOfRange},
        {S::pausedTmsf, "play cdaudio from 7 to 6", outOfRange},
        {S::pausedTmsf, "seek cdaudio to 5:04:31", outOfRange},
        // other time formats
        {S::stoppedMsf, "seek cdaudio to 51:10:00", outOfRange},
        {S::stoppedMsf, "seek cdaudio to 51:10", outOfRange},
        {S::stoppedMsf, "seek cdaudio to 10:60", outOfRange},
        {S::stoppedMsf, "seek cdaudio to 1:2:3:4", badInteger},
        {S::stoppedMsf, "play cdaudio from 20 to 52", outOfRange},
        {S::stoppedMsf, "play cdaudio to 5", outOfRange},
        {S::stoppedMs, "seek cdaudio to 3070000", outOfRange},
        {S::stoppedMs, "seek cdaudio to 9999999999", outOfRange},
        {S::stoppedMs, "seek cdaudio to 1:00", badInteger},
        // no disc: the door open, or an empty tray; the words are checked first
        {S::doorOpen, "status cdaudio number of tracks", noMedia},
        {S::doorOpen, "status cdaudio current track", noMedia},
        {S::doorOpen, "status cdaudio position", noMedia},
        {S::doorOpen, "status cdaudio length", noMedia},
        {S::doorOpen, "status cdaudio length track 1", noMedia},
        {S::doorOpen, "status cdaudio position track 1", noMedia},
        {S::doorOpen, "play cdaudio", noMedia},
        {S::doorOpen, "play cdaudio from 3", noMedia},
        {S::doorOpen, "seek cdaudio to start", noMedia},
        {S::doorOpen, "stop cdaudio", noMedia},
        {S::doorOpen, "pause cdaudio", noMedia},
        {S::doorOpen, "resume cdaudio", noMedia},
        {S::doorOpen, "status cdaudio length track x", badInteger},
        {S::doorOpen, "status cdaudio lenght", unrecognizedKeyword},
        {S::emptyTray, "status cdaudio number of tracks", noMedia},
        {S::emptyTray, "status cdaudio position", noMedia},
        {S::emptyTray, "play cdaudio", noMedia},
        {S::emptyTray, "seek cdaudio to 1", noMedia},
        // while the door moves only the mode answers
        {S::doorMoving, "status cdaudio number of tracks", deviceNotReady},
        {S::doorMoving, "status cdaudio media present", deviceNotReady},
        {S::doorMoving, "set cdaudio door closed", deviceNotReady},
        {S::doorMoving, "set cdaudio door open", deviceNotReady},
        {S::doorMoving, "set cdaudio time format tmsf", deviceNotReady},
        {S::doorMoving, "set cdaudio audio all off", deviceNotReady},
        {S::doorMoving, "play cdaudio", deviceNotReady},
        {S::doorMoving, "close cdaudio", deviceNotReady},
        {S::doorMoving, "status cdaudio mood", unrecognizedKeyword},
    };
    for (const auto& c : cases) {
        // One row passes a null command, which gets a readable label here.
        SCOPED_TRACE(c.command ? c.command : "(null)");
        TwinRigs rigs(GetParam(), c.scene);
        // Taken after the scene is prepared and before the call, so it holds exactly the state the
        // refused command must leave alone.
        const Snapshot before = snapshot(rigs.a);

        std::array<char, 64> area;
        // With the area filled beforehand, a NUL at its start can only have been written by the
        // call.
        area.fill('#');
        // The call goes straight to the drive with a stated length of 32, well within the 64
        // characters of the area, so the empty reply always has room.
        const auto result = rigs.a.drive.mciSendString(c.command, area.data(), 32, 0);
        EXPECT_EQ(result, c.error);
        EXPECT_EQ(area[0], '\0') << "a failed call leaves an empty reply";
        EXPECT_EQ(snapshot(rigs.a), before);

        // The same future as a drive that never saw the command.
        for (int step = 0; step < 6; ++step) {
            // Both clocks must move by the same steps, or the snapshots would differ for reasons
            // unrelated to the command. The first 100 s already take a moving door past its
            // settling time.
            rigs.a.advance(100s);
            rigs.b.advance(100s);
            // An ASSERT ends the whole test for this backend at the first difference, so later
            // rows are not run; the EXPECTs above let the loop go on.
            ASSERT_EQ(snapshot(rigs.a), snapshot(rigs.b)) << "after " << (step + 1) * 100 << " s";
        }
    }
}

// Compares modeSteadyFor() with exact values for both backends, then moves the clock almost that
// far to see that the mode really held.
TEST_P(DriveCommands, ThePacingHintTellsHowLongTheModeStaysAsItIs)
{
    // The largest duration stands for a mode that will not change by itself: closed, stopped,
    // paused, or with the door settled.
    const auto never = Milliseconds::max();
    // The setup runs first, then the clock advances, and the hint is read after that. Each backend
    // has its own expected value.
    struct Case {
        std::vector<const char*> setup; // after "open cdaudio" (but for the first)
        Milliseconds advance;
        Milliseconds virtualDrive, audibleDrive;
    };
    // The audible drive leaves 1 % for a sound card's clock; its source, a
    // changer of images, tells when its door settles.
    const std::vector<Case> cases = {
        {{"close cdaudio"}, 0ms, never, never},
        {{}, 0ms, never, never},
        {{"play cdaudio from 00:10:00 to 00:12:00"}, 0ms, 2000ms, 1980ms},
        {{"play cdaudio from 00:10:00 to 00:12:00"}, 500ms, 1500ms, 1485ms},
        {{"play cdaudio from 00:10:00 to 00:12:00", "pause cdaudio"}, 0ms, never, never},
        {{"play cdaudio from 00:10:00 to 00:12:00"}, 2000ms, never, never},
        {{"play cdaudio from 00:10:00 to 00:10:01"}, 0ms, 14ms, 13ms},
        {{"set cdaudio door open"}, 400ms, 600ms, 600ms},
        {{"set cdaudio door open"}, 1000ms, never, never},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup.empty() ? "stopped" : c.setup.back());
        DriveRig rig(GetParam());
        rig.run({"open cdaudio"});
        for (const char* command : c.setup) EXPECT_EQ(rig.send(command).result, 0u) << command;
        rig.advance(c.advance);
        const auto hint = rig.drive.modeSteadyFor();
        EXPECT_EQ(hint, GetParam() == Backend::virtualDrive ? c.virtualDrive : c.audibleDrive);
        // A hint of zero would make the step below negative, and never would push the clock
        // forward by the largest possible duration, so both are left out.
        if (hint > 0ms && hint != never) {
            // Never more than the truth.
            const auto mode = rig.drive.mode();
            // Stops one millisecond short of the hint, the last moment at which the mode is sure
            // to be unchanged; at the hint itself the play may already have ended.
            rig.advance(hint - 1ms);
            EXPECT_EQ(rig.drive.mode(), mode);
        }
    }
}

// The clock stands still after the door command, so the door is still moving for both calls. Mode
// gives "not ready" as an ordinary reply with result 0, not as an error.
TEST_P(DriveCommands, OnlyTheModeAnswersWhileTheDoorMoves)
{
    DriveRig rig(GetParam());
    rig.run({"open cdaudio", "set cdaudio door open"});
    EXPECT_EQ(rig.send("status cdaudio mode").reply, "not ready");
    EXPECT_EQ(rig.send("STATUS CDAUDIO MODE").result, 0u);
}

// ---------------------------------------------------------------------------
// The reply area: never written past its length, the NUL included.

struct Guarded {
    static constexpr std::size_t guard = 16;
    // Two margins of 16 plus 1024 make 1056 characters; 1024 is the largest length in the table
    // below, and a longer one would need this raised.
    std::array<char, 2 * guard + 1024> bytes;
    Guarded() { bytes.fill('#'); }
    char* area() { return bytes.data() + guard; }
    // True when nothing outside the first `length` characters of the area was touched.
    bool intactOutside(std::size_t length) const
    {
        // With a length of 12 the characters at 16 to 27 may have changed and all others must
        // still be '#'. With a length of 0 the condition covers the whole array, so a single write
        // anywhere fails it.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if ((i < guard || i >= guard + length) && bytes[i] != '#') return false;
        }
        return true;
    }
};

// Tries lengths just below and just at the size each reply needs, and checks what was written as
// well as the result.
TEST_P(DriveCommands, RepliesStayWithinTheReplyLength)
{
    // "status cdaudio position" in tmsf answers 11 characters, "status cdaudio
    // mode" 7; a reply fits when its NUL fits as well.
    struct Case {
        const char* command;
        std::uint16_t length;
        std::uint32_t result;
        const char* reply; // nullptr: nothing written at all
    };
    // "01:00:00:00" needs 11 + 1 = 12 characters, so 11 overflows and 12 is enough. A length of 0
    // is not an overflow: the command runs, its result is returned, and nothing is written. An
    // empty reply needs a length of 1 for its NUL, and a command that fails for another reason
    // keeps its own error however small the area is.
    const std::vector<Case> cases = {
        {"status cdaudio position", 0, 0, nullptr},
        {"status cdaudio position", 1, mci_error::paramOverflow, ""},
        {"status cdaudio position", 2, mci_error::paramOverflow, ""},
        {"status cdaudio position", 11, mci_error::paramOverflow, ""},
        {"status cdaudio position", 12, 0, "01:00:00:00"},
        {"status cdaudio position", 1024, 0, "01:00:00:00"},
        {"status cdaudio mode", 7, mci_error::paramOverflow, ""},
        {"status cdaudio mode", 8, 0, "stopped"},
        {"status cdaudio number of tracks", 2, mci_error::paramOverflow, ""},
        {"status cdaudio number of tracks", 3, 0, "12"},
        {"play cdaudio from 2", 1, 0, ""},
        {"play cdaudio from 2", 0, 0, nullptr},
        {"play cdaudio from 99", 1, mci_error::outOfRange, ""},
        {"play cdaudio from 99", 0, mci_error::outOfRange, nullptr},
        {"bogus", 3, mci_error::unrecognizedCommand, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " into " + std::to_string(c.length));
        DriveRig rig(GetParam());
        rig.run({"open cdaudio", "set cdaudio time format tmsf"});
        // A new guarded area for each row, since the check depends on the fill being untouched
        // before the call.
        Guarded g;
        EXPECT_EQ(rig.drive.mciSendString(c.command, g.area(), c.length, 0), c.result);
        if (c.reply == nullptr) {
            EXPECT_TRUE(g.intactOutside(0));
        } else {
            EXPECT_STREQ(g.area(), c.reply);
            // Counts the reply and its NUL rather than the stated length, so the rest of the area
            // must stay untouched too: with a length of 1024 the position reply may change 12
            // characters and no more. After an overflow that leaves just the first one.
            EXPECT_TRUE(g.intactOutside(std::strlen(c.reply) + 1));
        }
    }
}

// Covers the overflow error on a playing drive, where a change to the mode or position would
// matter.
TEST_P(DriveCommands, AReplyThatDoesNotFitChangesNothing)
{
    DriveRig rig(GetParam());
    rig.run({"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 3"});
    const Snapshot before = snapshot(rig);
    char area[4] = {'#', '#', '#', '#'};
    // The reply needs 12 characters and the area has 4, so the call must fail without writing a
    // shortened position, which could be mistaken for a real one.
    EXPECT_EQ(rig.drive.mciSendString("status cdaudio position", area, 4, 0), mci_error::paramOverflow);
    EXPECT_EQ(area[0], '\0');
    EXPECT_EQ(snapshot(rig), before);
}

// A null area with a length of 1024 must count as no area at all, whatever the length says. The
// result still tells success from failure, so a caller can leave out the reply and rely on the
// code.
TEST_P(DriveCommands, ANullReplyAreaIsNeverWritten)
{
    DriveRig rig(GetParam());
    rig.run({"open cdaudio"});
    EXPECT_EQ(rig.drive.mciSendString("status cdaudio mode", nullptr, 1024, 0), 0u);
    EXPECT_EQ(rig.drive.mciSendString("status cdaudio bogus", nullptr, 1024, 0), mci_error::unrecognizedKeyword);
    // Both pointers are null here; the missing command is reported as an unrecognized one.
    EXPECT_EQ(rig.drive.mciSendString(nullptr, nullptr, 0, 0), mci_error::unrecognizedCommand);
}

// Each call to the drive moves the clock by the latency, whether it succeeds, fails or carries no
// command.
TEST_P(DriveCommands, EveryCallCostsTheLatency)
{
    VirtualDrive::Options options;
    options.latency = Milliseconds(3);
    DriveRig rig(GetParam(), {twelveTracks()}, options);
    rig.send("open cdaudio");
    rig.send("status cdaudio mode");
    rig.send("no such command");
    rig.drive.mciSendString(nullptr, nullptr, 0, 0);
    // Four calls at 3 ms each make 12 ms, with the unknown command and the null one counted like
    // the others.
    EXPECT_EQ(rig.clock.now(), Milliseconds(12));
    // Read-outs are not calls.
    rig.drive.mode();
    rig.drive.positionFrames();
    EXPECT_EQ(rig.clock.now(), Milliseconds(12));
}

// Puts five odd discs into the changer and steps through them by opening and closing the door. The
// first four read as no media; the last is shortened to 99 tracks.
TEST_P(DriveCommands, OddTablesOfContentsReadSafely)
{
    // Each breaks the contract of a table of contents in its own way; both
    // mechanisms read them as an empty tray.
    const DiscToc noTracks;
    // Each entry begins with its start and its length in frames. The middle track has length 0,
    // yet the starts still join up, so the empty track is the one thing out of order.
    const DiscToc emptyTrack{{{0, 75, true}, {75, 0, true}, {75, 75, true}}};
    // The first track ends at frame 75 but the second starts at 80, leaving five frames that
    // belong to no track.
    const DiscToc gap{{{0, 75, true}, {80, 75, true}}};
    const DiscToc notAtZero{{{1, 75, true}}};
    DiscToc tooMany = test::tocOfFrames({});
    // 120 tracks of one minute, 75 * 60 = 4500 frames each, laid end to end from 0: track 2 starts
    // at 4500 and track 3 at 9000. The number of tracks is the one odd thing here, so this disc
    // stays readable.
    for (int i = 0; i < 120; ++i) tooMany.tracks.push_back({i * 75 * 60, 75 * 60, true});
    // The slots must stay in the same order as the labels in the loop below, which is how a
    // failure names the right disc.
    DriveRig rig(GetParam(), {noTracks, emptyTrack, gap, notAtZero, tooMany});
    rig.run({"open cdaudio", "set cdaudio time format tmsf"});
    for (const char* odd : {"no tracks", "an empty track", "a gap", "a first track not at 0"}) {
        SCOPED_TRACE(odd);
        // Without a readable disc the mode is "open" even though the door is closed.
        EXPECT_EQ(rig.reply("status cdaudio mode"), "open");
        EXPECT_EQ(rig.send("status cdaudio number of tracks").result, mci_error::noMedia);
        rig.run({"set cdaudio door open"});
        // The door must settle before the next command, since "set cdaudio door closed" is refused
        // while it moves.
        rig.advance(5s);
        // Closing the door brings in the next slot, so each pass ends with the following disc in
        // the tray, and after four passes the 120-track disc is there.
        rig.run({"set cdaudio door closed"});
        rig.advance(5s);
    }
    EXPECT_EQ(rig.reply("status cdaudio number of tracks"), "99");
    // The table lists a track 100, but the drive stops at 99, so a seek must follow the shortened
    // count and not the table.
    EXPECT_EQ(rig.send("seek cdaudio to 100").result, mci_error::outOfRange);
}

} // namespace
} // namespace spindl
