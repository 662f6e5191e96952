// A disc image that fails while it plays: its file cut short mid-play. The
// drive tells it once, with the track and the time, plays silence for just
// what cannot be read, and its clock and the play go on.
#include "CueFixture.h"

#include "drive/disc/CueDisc.h"
#include "drive/disc/ImageChanger.h"
#include "platform/Clock.h"
#include "tests/support/AudibleDrive.h"
#include "tests/support/PatternCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace spindl {
namespace {

using namespace std::chrono_literals;

std::string reply(MciService& drive, const char* command)
{
    std::array<char, 128> text{};
    EXPECT_EQ(drive.mciSendString(command, text.data(), static_cast<std::uint16_t>(text.size()), 0), 0u) << command;
    return text.data();
}

TEST(ReadFailure, AFileCutShortMidPlayIsToldOnceAndThePlayGoesOnInTime)
{
    // Two tracks of 10 s in one file.
    test::CueFolder folder;
    folder.write({"disc.bin", test::FixtureKind::binary, {{1500, 0}}});
    std::string error;
    auto image = CueDisc::open(folder.writeText("disc.cue", "FILE disc.bin BINARY\n"
                                                            "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                                            "TRACK 02 AUDIO\nINDEX 01 00:10:00\n"),
                               error);
    ASSERT_TRUE(image) << error;
    SimulatedClock clock;
    std::vector<std::unique_ptr<DiscImage>> slots;
    slots.push_back(std::move(image));
    ImageChanger changer(clock, std::move(slots), {0ms, 0ms});

    test::AudibleDrive audible(changer, clock);
    audible.capture = true;
    CdAudioDevice& drive = audible.device;
    const std::vector<std::string>& told = audible.reported;
    for (const char* command : {"open cdaudio", "set cdaudio time format tmsf", "play cdaudio"}) reply(drive, command);
    clock.advanceBy(1s);
    EXPECT_EQ(reply(drive, "status cdaudio position"), "01:00:01:00");

    // The file now ends 5 s and 100 sectors in, half way into a read.
    constexpr std::int64_t cut = 5 * 75 + 100 + 4;
    ASSERT_EQ(truncate(folder.path("disc.bin").c_str(), cut * cd::bytesPerSector), 0);
    for (int tenth = 1; tenth <= 120; ++tenth) {
        clock.advanceBy(100ms);
        const std::string mode = reply(drive, "status cdaudio mode");
        ASSERT_EQ(mode, "playing") << "at " << 1 + tenth / 10.0 << " s";
    }
    EXPECT_EQ(reply(drive, "status cdaudio position"), "02:00:03:00");
    EXPECT_EQ(told, std::vector<std::string>{"cannot read track 1 at 0:06; it plays as silence"});

    // Heard: every sample up to the cut, then silence, all in time.
    const std::vector<std::int16_t> heard = audible.sink->captured();
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(2 * 13 * cd::sampleRate));
    const auto soundEnd = heard.begin() + 2 * cut * cd::samplesPerSector;
    const std::vector<test::Stretch> sound = test::stretchesOf(std::vector<std::int16_t>(heard.begin(), soundEnd));
    EXPECT_EQ(sound, std::vector<test::Stretch>{(test::Stretch{0, cut * cd::samplesPerSector})});
    EXPECT_TRUE(std::all_of(soundEnd, heard.end(), [](std::int16_t sample) { return sample == 0; }));

    // A new stretch that fails again is told again.
    reply(drive, "play cdaudio from 1");
    clock.advanceBy(6s);
    EXPECT_EQ(reply(drive, "status cdaudio position"), "01:00:06:00");
    EXPECT_EQ(told.size(), 2u);
}

} // namespace
} // namespace spindl
