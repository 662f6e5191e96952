// The audible drive: the cdaudio front end over the streaming mechanism, a
// changer of pattern discs and a capturing silent sink, all on simulated
// time. Every sample of a pattern disc carries its place on the disc, so a
// capture tells exactly what was heard, and the position the drive reports
// must agree with it.

#include "DriveTestSupport.h"
#include "drive/audio/FollowingSink.h"
#include "tests/support/PatternCapture.h"

#include <stdexcept>

namespace spindl {
namespace {

using namespace drive_test;
using namespace std::chrono_literals;
using test::patternLeft;
using test::patternRight;
using test::patternSample;
using test::Stretch;
using test::stretchesOf;

constexpr std::int64_t perFrame = cd::samplesPerSector;
// Samples are counted in stereo pairs, so a second is 75 * perFrame of them and takes twice as
// many 16-bit values in a capture.
constexpr std::int64_t perSecond = cd::sampleRate;

// Frames of the twelve-track disc where tracks 2, 3, 5 and 12 start.
constexpr std::int64_t track2 = 252 * 75;
// Starts are the summed lengths, in seconds, of the tracks before, times 75: 252 + 185 = 437 s, so
// track 3 starts at frame 32775.
constexpr std::int64_t track3 = (252 + 185) * 75;
// The lengths of tracks 1 to 4 come to 1016 s, so this is frame 76200.
constexpr std::int64_t track5 = (252 + 185 + 341 + 238) * 75;
// One past the last frame of the disc, not the start of a track. The drive reports it as
// 12:05:58:00, the end of track 12.
constexpr std::int64_t leadOut = 3070 * 75;

// An audible drive with the twelve-track disc and the one-track disc, open,
// in tmsf, keeping what it hears.
struct Listening {
    Listening() : rig(Backend::audibleDrive, {twelveTracks(), oneTrack()}, instant(), Samples::pattern)
    {
        // Set before any play, because the sink that does the capturing is not there until the
        // first one.
        rig.audible->capture = true;
        rig.run({"open cdaudio", "set cdaudio time format tmsf"});
    }

    using Samples = test::PatternDiscImage::Samples;

    // The captured values, left and right in turn, so sample i is at 2 * i and 2 * i + 1. Before
    // the first play there is no sink and the result is empty.
    std::vector<std::int16_t> captured()
    {
        return rig.audible->sink ? rig.audible->sink->captured() : std::vector<std::int16_t>{};
    }

    // Joins captured samples whose places on the disc follow one another into runs of {first
    // sample, count}. A gapless play is a single run, and a jump begins another.
    std::vector<Stretch> heard() { return stretchesOf(captured()); }

    // The drive reports the frame of the next sample to be heard, within one
    // frame of what the capture says.
    void expectPositionMatchesCapture()
    {
        // The sample after the last run is the next to be heard, and dividing by perFrame gives
        // its frame. After 2.5 s from track 3 that is 32775 + 187 = 32962. Something must have
        // been heard already: with an empty capture the assertion leaves this helper, though not
        // the test that called it.
        const auto runs = heard();
        ASSERT_FALSE(runs.empty());
        const std::int64_t next = runs.back().first + runs.back().count;
        EXPECT_NEAR(static_cast<double>(rig.drive.positionFrames()), static_cast<double>(next / perFrame), 1.0);
    }

    std::string mode() { return rig.reply("status cdaudio mode"); }
    std::string position() { return rig.reply("status cdaudio position"); }

    DriveRig rig;
};

// The fixture inherits the helpers, so test bodies call heard() or mode() directly on a fresh
// drive. Tests that loop over cases build a Listening of their own in each pass instead, so that
// no capture or position carries over from one case to the next.
class AudibleDrive : public ::testing::Test, protected Listening {};

TEST_F(AudibleDrive, APlayIsHeardFromItsStartInOrderAtTheClocksPace)
{
    rig.run({"play cdaudio from 3"});
    rig.advance(2500ms);
    // 2.5 s is 187.5 frames. The position is cut down to whole frames, 2 * 75 + 37 = 187, while
    // the capture below holds the half frame too, 110250 samples in all.
    EXPECT_EQ(position(), "03:00:02:37");
    EXPECT_EQ(heard(), (std::vector<Stretch>{{track3 * perFrame, 5 * perSecond / 2}}));
    expectPositionMatchesCapture();
}

TEST_F(AudibleDrive, PauseHoldsTheHeardFrameAndGoingOnStartsRightAfterIt)
{
    for (const char* goOn : {"resume cdaudio", "play cdaudio"}) {
        SCOPED_TRACE(goOn);
        Listening test;
        DriveRig& r = test.rig;
        r.run({"seek cdaudio to 5", "play cdaudio"});
        // 1010 ms is 44541 samples, or 75.75 frames, so the pause falls inside a frame. Going on
        // from a frame boundary would repeat or skip part of one, and the single run expected
        // below would break.
        r.advance(1010ms);
        r.run({"pause cdaudio"});
        const std::string paused = test.position();
        test.expectPositionMatchesCapture();
        // A long wait, so that a position still following the clock, or a queue still draining,
        // would show up in the checks that follow.
        r.advance(30s);
        EXPECT_EQ(test.mode(), "paused");
        EXPECT_EQ(test.position(), paused);
        r.run({goOn});
        r.advance(1s);
        // Not a sample lost or heard twice.
        const std::int64_t heardBefore = 1010 * perSecond / 1000;
        EXPECT_EQ(test.heard(), (std::vector<Stretch>{{track5 * perFrame, heardBefore + perSecond}}));
        test.expectPositionMatchesCapture();
    }
}

TEST_F(AudibleDrive, ANewPlaceWhilePlayingIsHeardAtOnceWithNothingOfTheOldQueue)
{
    struct Case {
        std::vector<const char*> commands;
    };
    // Both ways of jumping must give the same result: a seek followed by a play, and a play with a
    // starting place.
    for (const Case& c : {Case{{"seek cdaudio to 5", "play cdaudio"}}, Case{{"play cdaudio from 5"}}}) {
        SCOPED_TRACE(c.commands.back());
        Listening test;
        DriveRig& r = test.rig;
        r.run({"play cdaudio from 2"});
        r.advance(1s);
        for (const char* command : c.commands) r.run({command});
        // Asked before the clock moves, so the new place must be reported at once and not when the
        // old queue would have run out.
        EXPECT_EQ(r.reply("status cdaudio position"), "05:00:00:00");
        r.advance(1s);
        // Exactly one second of track 2 and then track 5 from its first sample. Anything left over
        // from the old queue would lengthen the first run.
        EXPECT_EQ(test.heard(), (std::vector<Stretch>{{track2 * perFrame, perSecond}, {track5 * perFrame, perSecond}}));
        test.expectPositionMatchesCapture();
    }
}

// What the sink is asked to do after a first play from track 3: a play that
// goes on from where the drive stands keeps what is queued (no discard), a
// jump drops it, and the stream is corked whenever the drive is not playing.
TEST(AudibleDriveSinkUse, QueueKeptOrDroppedAndCorkedWhenNotPlaying)
{
    struct Step {
        const char* command; // nullptr: one second passes
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int discards; // after the first play's own
        bool corked;
    };
    // Steps run in order after "play cdaudio from 3". In the last case the second play names the
    // place where the drive still stands, since no time has passed, so nothing is discarded. Its
    // 30 frames last 0.4 s and are over well within the one-second step.
    const Case cases[] = {
        {"a play on to a new end keeps the queue", {{nullptr}, {"play cdaudio to 04"}, {nullptr}}, 0, false},
        {"pause and resume keep the queue", {{nullptr}, {"pause cdaudio"}, {nullptr}, {"resume cdaudio"}}, 0, false},
        {"pause and play on keep the queue", {{nullptr}, {"pause cdaudio"}, {"play cdaudio"}}, 0, false},
        {"a play from elsewhere drops it", {{nullptr}, {"play cdaudio from 5"}}, 1, false},
        {"a seek drops it", {{nullptr}, {"seek cdaudio to 5"}}, 1, true},
        {"a pause corks", {{nullptr}, {"pause cdaudio"}}, 0, true},
        {"a stop corks", {{nullptr}, {"stop cdaudio"}}, 0, true},
        {"the end of a play corks",
         {{"play cdaudio from 3 to 03:00:00:30"}, {nullptr}, {"status cdaudio mode"}},
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listening test;
        DriveRig& r = test.rig;
        r.run({"play cdaudio from 3"});
        // The probe is there once the first play has made the sink, so it can't be asked for any
        // earlier.
        ASSERT_TRUE(r.audible->probe);
        // Starting a play may itself discard, so the count is taken here and only the difference
        // is compared with the case.
        const int before = r.audible->probe->discards();
        EXPECT_FALSE(r.audible->probe->corked());
        for (const Step& step : c.steps) {
            if (step.command) {
                r.run({step.command});
            } else {
                r.advance(1s);
            }
        }
        EXPECT_EQ(r.audible->probe->discards() - before, c.discards);
        EXPECT_EQ(r.audible->probe->corked(), c.corked);
    }
}

// The sound output is told the title of the track being heard, once a
// track, as the play crosses into the next; a disc without titles tells none.
// Titles given while a track plays are told at the next status.
TEST(AudibleDriveTitles, TheStreamIsNamedAfterTheTrackHeard)
{
    // The tracks last 2 s each, and the mode is asked at 0 to 7 s. Track 2 is thus heard at 2 and
    // 3 s, track 3 at 4 and 5 s, and the last two questions come after the end and must tell
    // nothing more.
    const struct {
        const char* what;
        bool titled;
        std::vector<std::string> given; // at 3 s, in the second track
        // On a disc with titles, a track that has none is still told, as an empty string, so that
        // the name of the track before does not stay on. In the last case "Eins" is never told
        // because track 1 is over when the new titles arrive.
        std::vector<std::string> told;
    } cases[] = {
        {"the disc's titles", true, {}, {"One", "", "Three"}},
        {"no titles", false, {}, {}},
        {"titles given while playing", true, {"Eins", "Zwei", "Drei"}, {"One", "", "Zwei", "Drei"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The drive runs on this clock, so the clock is declared first and outlives it.
        SimulatedClock clock;
        auto disc = std::make_shared<test::PatternDiscImage>(test::tocOfFrames({150, 150, 150}));
        if (c.titled) disc->titles.tracks = {{"One", "", "", ""}, {"", "", "", ""}, {"Three", "", "", ""}};
        test::AudibleDrive drive(clock, {disc}, {0ms, 0ms});
        for (const char* command : {"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 1"})
            EXPECT_EQ(send(drive.device, command).result, 0u) << command;
        for (int tick = 0; tick < 8; ++tick) {
            // Given before the question of the same tick, so the status at 3 s is already the one
            // that tells "Zwei".
            if (tick == 3 && !c.given.empty()) drive.streaming->setTrackTitles(c.given);
            send(drive.device, "status cdaudio mode");
            clock.advanceBy(1s);
        }
        ASSERT_TRUE(drive.probe);
        EXPECT_EQ(drive.probe->titles(), c.told);
    }
}

TEST_F(AudibleDrive, APlayFromAToBEndsStoppedAtBHavingHeardExactlyTheStretch)
{
    rig.run({"play cdaudio from 03:00:10:00 to 03:00:12:30"});
    // One millisecond short of the end. The stretch from 10:00 to 12:30 is 2 * 75 + 30 = 180
    // frames, which last 2400 ms.
    rig.advance(2399ms);
    EXPECT_EQ(mode(), "playing");
    rig.advance(1ms); // 2.4 s: 180 frames
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(position(), "03:00:12:30");
    // Once stopped at B the drive must stay there, however much time passes.
    rig.advance(1min);
    EXPECT_EQ(position(), "03:00:12:30");
    // Ten seconds into track 3 is 750 frames past its start.
    const std::int64_t a = (track3 + 750) * perFrame;
    EXPECT_EQ(heard(), (std::vector<Stretch>{{a, 180 * perFrame}}));
    expectPositionMatchesCapture();
}

TEST_F(AudibleDrive, TheEndOfTheDiscStopsThePlayAtTheLeadOut)
{
    // One second before the end of the disc, so four of the five seconds that follow lie past the
    // lead-out and must add nothing to the capture.
    rig.run({"play cdaudio from 12:05:57:00"});
    rig.advance(5s);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(position(), "12:05:58:00");
    EXPECT_EQ(heard(), (std::vector<Stretch>{{(leadOut - 75) * perFrame, perSecond}}));
    expectPositionMatchesCapture();
    // The drive now stands at the lead-out with nothing left to play, so a play without a starting
    // place is refused and does not wrap round to track 1.
    EXPECT_EQ(rig.send("play cdaudio").result, mci_error::outOfRange);
}

TEST_F(AudibleDrive, ChannelsSwitchedOffAreSilencedInTheSamplesFromThatMoment)
{
    struct Case {
        const char* off;
        const char* on;
        bool leftHeard, rightHeard; // in the middle second
    };
    // Each case switches off one channel or both for the middle second. The other channel and the
    // seconds on either side must keep their exact pattern.
    const Case cases[] = {
        {"set cdaudio audio all off", "set cdaudio audio all on", false, false},
        {"set cdaudio audio left off", "set cdaudio audio left on", false, true},
        {"set cdaudio audio right off", "set cdaudio audio right on", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off);
        Listening test;
        DriveRig& r = test.rig;
        // Track 3 lies well past the first 65536 samples, so both halves of
        // the pattern are nonzero.
        r.run({"play cdaudio from 3"});
        r.advance(1s);
        r.run({c.off});
        r.advance(1s);
        r.run({c.on});
        r.advance(1s);
        EXPECT_EQ(r.reply("status cdaudio position"), "03:00:03:00") << "a silenced channel still plays";
        const auto samples = test.captured();
        // Checked first, because the loop below indexes all three seconds of pairs.
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(3 * perSecond * 2));
        // Mismatches are counted and checked once, as an expectation for every sample could print
        // over a hundred thousand failures.
        int wrong = 0;
        for (std::int64_t i = 0; i < 3 * perSecond; ++i) {
            // The place on the disc goes on through the silence. After the channel comes back, the
            // sample is the one due at that time, not the one at which it was switched off.
            const std::int64_t s = track3 * perFrame + i;
            const bool middle = i >= perSecond && i < 2 * perSecond;
            const std::int16_t left = middle && !c.leftHeard ? 0 : patternLeft(s);
            const std::int16_t right = middle && !c.rightHeard ? 0 : patternRight(s);
            if (samples[2 * i] != left || samples[2 * i + 1] != right) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(AudibleDrive, APlayThatReachesADataTrackEndsThereAndNoDataIsHeard)
{
    DiscToc toc = test::tocOfFrames({150, 150, 150});
    // Track 2, frames 150 to 299, becomes data between two audio tracks.
    toc.tracks[1].audio = false;
    auto image = std::make_shared<test::PatternDiscImage>(toc);
    rig.audible->changer().swapDisc(image);
    EXPECT_EQ(rig.reply("status cdaudio number of tracks"), "3");
    // One second into a track of two, so the data track is reached after exactly 1000 ms. The
    // drive then stands at its start, as 02:00:00:00.
    rig.run({"play cdaudio from 1:00:01:00"});
    rig.advance(999ms);
    EXPECT_EQ(mode(), "playing");
    rig.advance(1ms);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(position(), "02:00:00:00");
    rig.run({"play cdaudio from 3"});
    rig.advance(2s);
    EXPECT_EQ(mode(), "stopped");
    const auto samples = captured();
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(3 * perSecond * 2));
    // Track 1's last second, then track 3, and nothing of track 2.
    EXPECT_EQ(patternSample(samples[0], samples[1]), 75 * perFrame);
    // Index of the left value of the first sample in a captured second: second 1 begins at 88200.
    const auto at = [&](std::int64_t second) { return static_cast<std::size_t>(second * perSecond * 2); };
    // Track 3 starts at frame 300 and follows straight on from track 1 in the capture.
    EXPECT_EQ(patternSample(samples[at(1)], samples[at(1) + 1]), 300 * perFrame);
    EXPECT_EQ(image->badReads.load(), 0);
}

TEST_F(AudibleDrive, TheDoorTakesUpTheNextDiscAndItPlays)
{
    rig.run({"play cdaudio from 2"});
    rig.advance(1s);
    rig.run({"set cdaudio door open"});
    // The command returns before the door has finished moving, so the mode passes through "not
    // ready" before it becomes "open".
    EXPECT_EQ(mode(), "not ready");
    rig.advance(1s);
    EXPECT_EQ(mode(), "open");
    // Kept for comparison once the door has stood open for a while.
    const auto heardBeforeTheDoor = heard();
    rig.advance(5s);
    EXPECT_EQ(heard(), heardBeforeTheDoor) << "nothing is heard with the door open";
    rig.run({"set cdaudio door closed"});
    rig.advance(2s);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(rig.reply("status cdaudio number of tracks"), "1");
    EXPECT_EQ(position(), "01:00:00:00");
    rig.run({"play cdaudio"});
    rig.advance(1s);
    // The capture still holds the run from the first disc, so the last run is the one to look at.
    // It starts at sample 0, the start of the new disc.
    EXPECT_EQ(heard().back(), (Stretch{0, perSecond}));
    expectPositionMatchesCapture();
    EXPECT_FALSE(rig.audible->changer().readDuringDoorMove());
}

TEST_F(AudibleDrive, ADiscChangedWhileStoppedIsNoticedAndStandsAtItsStart)
{
    // Leaves the old position at a track the new disc doesn't have, so keeping it would be
    // noticed.
    rig.run({"seek cdaudio to 7"});
    rig.audible->changer().swapDisc(std::make_shared<test::PatternDiscImage>(test::tocOfFrames({750, 750})));
    EXPECT_EQ(rig.reply("status cdaudio number of tracks"), "2");
    EXPECT_EQ(position(), "01:00:00:00");
    // The length reads as minutes and seconds in its last two fields, not seconds and frames: 1500
    // frames are 20 s.
    EXPECT_EQ(rig.reply("status cdaudio length"), "00:00:20");
}

TEST_F(AudibleDrive, ATableOfContentsThatBreaksTheContractReadsAsAnEmptyTray)
{
    // Track 1 ends at frame 750 but track 2 starts at 751.
    const auto withGap = [] {
        auto toc = test::tocOfFrames({750, 750});
        toc.tracks[1].start += 1;
        return toc;
    };
    const auto notAtZero = [] {
        auto toc = test::tocOfFrames({750});
        toc.tracks[0].start = 150;
        return toc;
    };
    // No tracks, a gap, a first track not at 0, a track of no length, and a length of 2^41 frames.
    // In each case the whole table is refused, not just the bad track.
    const DiscToc broken[] = {DiscToc{}, withGap(), notAtZero(), test::tocOfFrames({750, 0}),
                              test::tocOfFrames({750, std::int64_t{1} << 41})};
    for (const DiscToc& toc : broken) {
        Listening test;
        test.rig.audible->changer().swapDisc(std::make_shared<test::PatternDiscImage>(toc));
        EXPECT_EQ(test.mode(), "open");
        EXPECT_EQ(test.rig.send("status cdaudio number of tracks").result, mci_error::noMedia);
    }

    // Too many tracks is not a broken table. The first 99 are kept, and at one second each the
    // length is 1:39.
    DiscToc many;
    for (int track = 0; track < 120; ++track) many.tracks.push_back({track * 75, 75, true});
    rig.audible->changer().swapDisc(std::make_shared<test::PatternDiscImage>(many));
    EXPECT_EQ(rig.reply("status cdaudio number of tracks"), "99");
    EXPECT_EQ(rig.reply("status cdaudio length"), "00:01:39");
}

TEST_F(AudibleDrive, ARefusedDoorFailsAndThePlayGoesOnUnchanged)
{
    // A drive of its own, to hear what the mechanism reports.
    SimulatedClock clock;
    test::AudibleDrive drive(clock, {std::make_shared<test::PatternDiscImage>(twelveTracks())}, {1s, 2s});
    drive.capture = true;
    for (const char* command : {"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 3"})
        ASSERT_EQ(send(drive.device, command).result, 0u) << command;
    clock.advanceBy(1s);

    // One second into the play, so the refusal meets a drive that is busy playing.
    drive.changer().refuseDoor("the tray is locked");
    EXPECT_EQ(send(drive.device, "set cdaudio door open").result, mci_error::hardware);
    EXPECT_EQ(drive.reported, (std::vector<std::string>{"the door did not open: the tray is locked"}));
    clock.advanceBy(1s);
    EXPECT_EQ(send(drive.device, "status cdaudio mode").reply, "playing");
    EXPECT_EQ(send(drive.device, "status cdaudio position").reply, "03:00:02:00");
    const auto samples = drive.sink->captured();
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(2 * perSecond * 2));
    // The last pair heard is the 88200th sample of track 3. Together with the size checked above,
    // it shows that the refusal neither stopped nor shifted the play.
    EXPECT_EQ(patternSample(samples[samples.size() - 2], samples.back()), track3 * perFrame + 2 * perSecond - 1);
}

// A sound output whose server cannot be reached.
class UnreachableSink final : public AudioSink {
public:
    // Failing here makes the sink around it fall back to silence. The text of lastError() ends up
    // in the line it reports.
    bool start(FrameSupplier&) override { return false; }
    void setPaused(bool) override {}
    void discard() override {}
    // Stays at 0, so the positions checked in the test below can't come from this sink.
    std::int64_t heardIndex() override { return 0; }
    std::string lastError() const override { return "connection refused"; }
};

// The output is made on the first play; one whose sound server cannot be
// reached keeps time all the same, and says so once: the drive itself has no
// fallback of its own and tells nothing.
TEST(AudibleDriveSink, IsMadeOnTheFirstPlayAndOneThatDoesNotStartStillKeepsTime)
{
    SimulatedClock clock;
    // These locals are captured by reference in the lambdas below, so they are declared before the
    // drive and outlive it.
    int made = 0;
    std::vector<std::string> told;
    test::AudibleDrive::Options options;
    options.sink = [&]() -> std::unique_ptr<AudioSink> {
        ++made;
        FollowingSink::Options following;
        following.server = [](std::string&) -> std::unique_ptr<AudioSink> {
            return std::make_unique<UnreachableSink>();
        };
        following.report = [&](const std::string& line) { told.push_back(line); };
        // The test reads the lines told straight after the play, without a lock or a wait, so the
        // reports must not come from another thread.
        following.threaded = false;
        return std::make_unique<FollowingSink>(clock, std::move(following));
    };
    test::AudibleDrive drive(clock, {std::make_shared<test::PatternDiscImage>(twelveTracks())}, {1s, 2s}, options);
    for (const char* command : {"open cdaudio", "set cdaudio time format tmsf", "seek cdaudio to 3",
                                "status cdaudio position", "stop cdaudio", "set cdaudio audio all off"})
        ASSERT_EQ(send(drive.device, command).result, 0u) << command;
    // Opening, seeking, asking the position, stopping and switching channels off all work without
    // an output.
    EXPECT_EQ(made, 0);

    ASSERT_EQ(send(drive.device, "play cdaudio").result, 0u);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(told, (std::vector<std::string>{
                        "no sound (connection refused); the disc plays on silently until a sound server answers"}));
    clock.advanceBy(2s);
    EXPECT_EQ(send(drive.device, "status cdaudio position").reply, "03:00:02:00");
    send(drive.device, "play cdaudio from 5");
    clock.advanceBy(1s);
    EXPECT_EQ(send(drive.device, "status cdaudio position").reply, "05:00:01:00");
    // A second play from another place uses the same output again and doesn't repeat the message.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(drive.reported.empty());

    // Without an output to make there is no drive.
    EXPECT_THROW(StreamingMechanism(drive.changer(), {}), std::invalid_argument);
}

} // namespace
} // namespace spindl
