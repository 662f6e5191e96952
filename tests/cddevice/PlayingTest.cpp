// The drive as the player plays it, over the Linux drive code and the fake
// drive at the system calls, in simulated time: C2 pointers on every read,
// the speed raised for a stretch that reads slowly and lowered again, and a
// play that reaches a data track.
#include "tests/cddevice/FakeCdFixture.h"

#include <algorithm>

namespace spindl::fakecd {
namespace {

using namespace std::chrono_literals;
using test::Stretch;

constexpr std::int64_t perSector = cd::samplesPerSector;

// Sector 160 (0:02 of track 1) comes with a good status and 16 of its stereo
// frames wrong, up to 26 000 off: a marginal sector, as most drives give it.
Disc marginalDisc()
{
    Disc disc = Disc::audio({1000});
    for (int byte = 1000; byte < 1000 + 16 * 4; ++byte) disc.marginal[160].bytes.push_back(byte);
    return disc;
}

TEST(PlayingWithC2, AMarginalSectorReadWithAGoodStatusIsConcealedAndToldOnceWhereTheDriveGivesPointers)
{
    struct Case {
        const char* name;
        bool c2Pointers;
        bool concealed;
    } const cases[] = {
        {"C2 pointers", true, true},
        {"no C2 pointers: heard as it came", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drive::Options options;
        options.c2Pointers = c.c2Pointers;
        FakeCdRig rig(options);
        rig.loaded(marginalDisc());
        rig.command("play cdaudio from 1 to 1:00:04:00");
        rig.play(5s);
        if (c.concealed) {
            // The pattern rises steadily there: a straight line across the
            // flagged samples puts back exactly what they held.
            EXPECT_EQ(rig.heard(), (std::vector<Stretch>{{0, 300 * perSector}}));
            EXPECT_EQ(rig.told(),
                      std::vector<std::string>{"cannot read track 1 at 0:02; the sound there is concealed"});
        } else {
            EXPECT_GT(rig.heard().size(), 1u) << "the wrong samples are heard";
            EXPECT_TRUE(rig.told().empty());
        }
    }
}

class SlowStretch : public ::testing::Test, public FakeCdRig {
protected:
    static Drive::Options retryingDrive()
    {
        Drive::Options options;
        options.unreadableCost = 100ms; // its own retries on each failed read
        return options;
    }
    SlowStretch() : FakeCdRig(retryingDrive()) {}
};

TEST_F(SlowStretch, IsReadFasterAndTheQuietSpeedComesBackAfterAMinuteReadCleanly)
{
    Disc disc = Disc::audio({30000});                                 // 6:40
    for (std::int64_t s = 750; s < 755; ++s) disc.unreadable[s] = -1; // a scratch at 0:10
    loaded(disc);
    command("play cdaudio from 1");
    ASSERT_EQ(drive.speed(), LinuxCdrom::playbackSpeed);

    std::optional<Milliseconds> raised, quiet;
    for (int step = 0; step < 20 * 10 * 6 && !quiet; ++step) {
        play(100ms);
        if (!raised && drive.speed() > LinuxCdrom::playbackSpeed) raised = clock.now();
        if (raised && drive.speed() == LinuxCdrom::playbackSpeed) quiet = clock.now();
    }
    ASSERT_TRUE(raised);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(drive.speedsSet(), (std::vector<int>{LinuxCdrom::playbackSpeed, 48, LinuxCdrom::playbackSpeed}));
    // A minute of sound read cleanly after the scratch, reading a second or two ahead.
    EXPECT_GE(*quiet - *raised, 58s);
    EXPECT_LE(*quiet - *raised, 62s);
    EXPECT_EQ(
        std::count(
            told().begin(), told().end(),
            "the disc reads slowly at track 1 at 0:10; the drive reads faster until a minute of it reads cleanly"),
        1);
    EXPECT_EQ(reply("status cdaudio mode"), "playing");
}

using DataTrack = FakeCdFixture;

TEST_F(DataTrack, EndsAPlayOnAnEnhancedCdAndNoneOfItIsRead)
{
    loaded(Disc::enhanced({1500, 1500}, 3000));
    EXPECT_EQ(reply("status cdaudio number of tracks"), "3");
    node().clearCalls();
    command("play cdaudio from 2");
    play(19900ms);
    EXPECT_EQ(reply("status cdaudio mode"), "playing");
    play(200ms);
    EXPECT_EQ(reply("status cdaudio mode"), "stopped");
    EXPECT_EQ(reply("status cdaudio position"), "03:00:00:00");
    EXPECT_EQ(heard(), (std::vector<Stretch>{{1500 * perSector, 1500 * perSector}}));
    for (const std::string& call : node().calls()) {
        if (!call.starts_with("SG_IO READ CD ")) continue;
        const std::int64_t lba = std::stoll(call.substr(14));
        EXPECT_LT(lba, 3000) << call;
    }
}

} // namespace
} // namespace spindl::fakecd
