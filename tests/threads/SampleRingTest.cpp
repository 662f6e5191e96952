// The ring's guard against a stale read: a read still in flight when the
// stretch changes is never heard, whatever the new stretch and whether the
// disc changed meanwhile. The reader is played by the test, one job at a time.

#include "drive/mechanism/SampleRing.h"
#include "tests/support/PatternCapture.h"
#include "tests/support/PatternDiscImage.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace spindl {
namespace {

using test::Stretch;
using test::stretchesOf;

constexpr std::int64_t perFrame = cd::samplesPerSector;
// The second disc's samples carry their place shifted by this much, so a
// frame read from the first disc is told apart from one of the second.
constexpr std::int64_t otherDisc = std::int64_t{1} << 28;

// Frames of the pattern disc, shifted by `shift`, for the job's sectors.
std::vector<std::int16_t> readFor(const SampleRing::Job& job, std::int64_t shift)
{
    std::vector<std::int16_t> samples;
    const std::int64_t first = job.sector * perFrame;
    for (std::int64_t s = first; s < first + job.count * perFrame; ++s) {
        samples.push_back(test::patternLeft(s + shift));
        samples.push_back(test::patternRight(s + shift));
    }
    return samples;
}

struct Rig {
    explicit Rig(std::int64_t capacity) : ring(capacity) {}

    // Reads every job the ring hands out from the disc in the tray and hears
    // what it supplies, until the stretch has been supplied to its end.
    void playOut()
    {
        for (int guard = 0; guard < 100000; ++guard) {
            while (const auto job = ring.takeJob()) ring.deliver(*job, readFor(*job, shift), false);
            if (hear(4096)) return;
        }
        FAIL() << "the stretch never ended";
    }
    // Hears up to `frames`; true at the end of the stretch.
    bool hear(std::size_t frames)
    {
        std::vector<std::int16_t> out(2 * frames);
        const auto got = ring.supply(out);
        heard.insert(heard.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(2 * got.frames));
        return got.endOfPlay;
    }

    SampleRing ring;
    std::int64_t shift = 0; // which disc is in the tray
    std::vector<std::int16_t> heard;
};

enum class Restart { samePlace, earlier, later, endShortened, endLengthened };

struct Case {
    bool readInFlight;
    Restart restart;
    bool doorMoved;
};

std::string nameOf(const Case& c)
{
    const char* restarts[] = {"the same place", "an earlier place", "a later place", "a shorter end", "a longer end"};
    return std::string(c.readInFlight ? "a read in flight" : "no read in flight") + ", " +
           restarts[static_cast<int>(c.restart)] + (c.doorMoved ? ", another disc" : "");
}

TEST(SampleRing, AReadInFlightForAnOldStretchIsNeverHeard)
{
    const auto toc = std::make_shared<const DiscToc>(test::tocOfFrames({3000, 3000}));
    const std::int64_t a = 1000 * perFrame + 17; // mid-sector
    std::vector<Case> cases;
    for (const bool inFlight : {false, true}) {
        for (const Restart restart : {Restart::samePlace, Restart::earlier, Restart::later}) {
            for (const bool door : {false, true}) cases.push_back({inFlight, restart, door});
        }
        // A new end keeps the stretch, so the disc cannot have changed.
        cases.push_back({inFlight, Restart::endShortened, false});
        cases.push_back({inFlight, Restart::endLengthened, false});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c));
        Rig rig(20 * perFrame);
        rig.ring.start(a, a + 200 * perFrame, toc);
        // Some of the stretch is queued and some heard.
        for (int i = 0; i < 2; ++i) {
            const auto job = rig.ring.takeJob();
            ASSERT_TRUE(job);
            rig.ring.deliver(*job, readFor(*job, 0), false);
        }
        rig.hear(5 * perFrame);
        const std::int64_t heardTo = a + 5 * perFrame;
        const std::optional<SampleRing::Job> stale = c.readInFlight ? rig.ring.takeJob() : std::nullopt;
        ASSERT_EQ(stale.has_value(), c.readInFlight);

        if (c.doorMoved) rig.shift = otherDisc;
        std::vector<Stretch> expected = {{a, 5 * perFrame}};
        switch (c.restart) {
        case Restart::samePlace:
        case Restart::earlier:
        case Restart::later: {
            const std::int64_t from = c.restart == Restart::samePlace ? heardTo
                                      : c.restart == Restart::earlier ? a - 300 * perFrame
                                                                      : a + 900 * perFrame + 5;
            rig.ring.clear();
            rig.ring.start(from, from + 50 * perFrame, toc);
            expected.push_back({from + rig.shift, 50 * perFrame});
            break;
        }
        case Restart::endShortened:
            ASSERT_TRUE(rig.ring.setEnd(heardTo + 3 * perFrame));
            expected = {{a, 8 * perFrame}};
            break;
        case Restart::endLengthened:
            ASSERT_TRUE(rig.ring.setEnd(a + 400 * perFrame));
            expected = {{a, 400 * perFrame}};
            break;
        }
        // The old read comes in late, from the disc it was meant for.
        if (stale) rig.ring.deliver(*stale, readFor(*stale, 0), false);
        rig.playOut();
        // A stretch that starts where the last one stopped reads as one.
        if (expected.size() == 2 && expected[1].first == expected[0].first + expected[0].count) {
            expected = {{a, expected[0].count + expected[1].count}};
        }
        EXPECT_EQ(stretchesOf(rig.heard), expected);
    }
}

} // namespace
} // namespace spindl
