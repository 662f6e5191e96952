/*
 * Puts an ImageChanger through door movements on a simulated clock and checks that tray, slot,
 * table of contents, titles and reads agree. makeSlots builds images that note their reads, passes
 * their ownership on for the changer and keeps plain pointers, through which a test sees whether
 * and how a read arrived. Those pointers are good only while the changer that took the images
 * lives. The tests advance the clock by hand, so an edge such as 999 against 1000 ms is checked
 * exactly. The last two tests use the changer from two threads and check the final outcome after
 * joining the second.
 */
#include "drive/disc/ImageChanger.h"

#include "support/DiscPattern.h"
#include "tests/support/ReadResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace spindl {
namespace {

// An image of the test pattern that notes every read it is asked for.
class PatternImage final : public DiscImage {
public:
    // The arguments of one read as they arrived. Comparing them shows that the changer passed a
    // request on without shifting or splitting it.
    struct Read {
        std::int64_t first;
        int count;
        friend bool operator==(const Read&, const Read&) = default;
    };

    // Lays the tracks end to end from sector 0, so lengths {750, 750} give tracks at 0 and 750. An
    // empty list leaves a table without tracks, which the changer must treat as no disc.
    explicit PatternImage(std::vector<std::int64_t> lengths)
    {
        std::int64_t start = 0;
        for (const auto length : lengths) {
            toc_.tracks.push_back({start, length, true});
            start += length;
        }
    }
    const DiscToc& toc() const override { return toc_; }
    // Notes the request before answering, and fills the buffer even when it then reports a
    // failure. The failure depends on the first sector alone: with failingSector 30, a read of
    // sectors 29 to 31 still counts as all read.
    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override
    {
        reads.push_back({first, count});
        test::fillPattern(first, count, out);
        return first == failingSector ? test::silentAt(first, 1) : test::allRead;
    }
    std::string name() const override { return "pattern"; }
    DiscInfo info() const override { return titles; }

    // Not guarded by a lock: where a second thread reads, the test looks here only after joining
    // it.
    std::vector<Read> reads;
    DiscInfo titles;
    // -1 matches no sector the tests ask for, so an image reads without failure until a test sets
    // this.
    std::int64_t failingSector = -1;

private:
    DiscToc toc_;
};

// The same images seen twice, with index i in both lists standing for slot i. A test moves `owned`
// into the changer and goes on using `images`.
struct Slots {
    std::vector<PatternImage*> images; // null for an empty slot
    std::vector<std::unique_ptr<DiscImage>> owned;
};

// Slots from track counts; 0 makes an empty slot.
Slots makeSlots(const std::vector<int>& trackCounts)
{
    Slots s;
    for (const int tracks : trackCounts) {
        // Each track gets 750 sectors, so a count of 3 makes a disc of 2250 sectors.
        auto image = tracks > 0 ? std::make_unique<PatternImage>(std::vector<std::int64_t>(tracks, 750)) : nullptr;
        // The pointer has to be taken before the move below, which leaves `image` null.
        s.images.push_back(image.get());
        s.owned.push_back(std::move(image));
    }
    return s;
}

// Turns the state into a word, so that a failed comparison prints "settling" and not a bare
// number. The switch has no default, which lets the compiler warn when a new state is not handled
// here.
std::string trayName(TrayState state)
{
    switch (state) {
    case TrayState::loaded: return "loaded";
    case TrayState::empty: return "empty";
    case TrayState::open: return "open";
    case TrayState::settling: return "settling";
    }
    return "?";
}

// `look` moves nothing: the step just lets time pass and checks the state.
enum class Act { look, open, close };

// `at` counts from the start of the timeline, not from the step before. Steps stand in rising
// order of time; several may share one time and are then carried out in the order listed.
struct Step {
    long at; // ms
    Act act;
    TrayState tray; // after the act
    std::size_t slot;
};

// Empty braces for `options` take the door's default delays, which the Cycle timeline expects to
// be 1000 ms to open and 2000 ms to close. The name also becomes part of the test's name, so it
// must be a valid, distinct identifier.
struct Timeline {
    std::string name;
    ChangerDoor::Delays options;
    std::vector<Step> steps;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Timeline.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Timeline& timeline, std::ostream* os)
{
    *os << timeline.name;
}

using enum TrayState;

// Holds no state of its own: every timeline runs as a separate test with a new clock and changer.
class ChangerTimeline : public testing::TestWithParam<Timeline> {};

// At each step: the tray, the slot, the table of contents and where a read
// goes agree with one another.
TEST_P(ChangerTimeline, TrayFollowsTheDoorOverTime)
{
    SimulatedClock clock;
    // The empty slot in the middle lets one pass through the set meet a disc, an empty tray,
    // another disc and the return to slot 0.
    auto slots = makeSlots({3, 0, 5});
    ImageChanger changer(clock, std::move(slots.owned), GetParam().options);
    // A close names its new slot at once, though the disc is there only after the delay. In
    // TurnedRound the close at 2500 ms moves on to slot 2 before the door is fully open, the
    // repeated close at 3000 ms changes nothing, and the disc is loaded at 2500 + 2000 = 4500 ms.
    for (const auto& step : GetParam().steps) {
        clock.advanceTo(Milliseconds(step.at));
        if (step.act == Act::open) {
            // True is expected even where the door has nothing to do, as with the open at 500 ms
            // in TurnedRound, when it is already opening.
            EXPECT_TRUE(changer.openTray());
        }
        if (step.act == Act::close) {
            EXPECT_TRUE(changer.closeTray());
        }
        const std::string where = "at " + std::to_string(step.at) + " ms";
        EXPECT_EQ(trayName(changer.tray()), trayName(step.tray)) << where;
        EXPECT_EQ(changer.slot(), step.slot) << where;

        PatternImage* image = slots.images[step.slot];
        const DiscToc* toc = changer.toc();
        // Filled with a value other than zero, so that the check for silence below tells a cleared
        // buffer from one left untouched.
        std::vector<std::byte> out(cd::bytesPerSector, std::byte{0x55});
        const ReadResult read = changer.read(7, 1, out);
        if (step.tray == loaded) {
            ASSERT_NE(toc, nullptr) << where;
            // Compares addresses: the changer must hand out the image's own table, not an equal
            // copy.
            EXPECT_EQ(toc, &image->toc()) << where;
            EXPECT_EQ(read, test::allRead) << where;
            ASSERT_FALSE(image->reads.empty()) << where;
            EXPECT_EQ(image->reads.back(), (PatternImage::Read{7, 1})) << where;
            // Emptied so that the loop below can demand the same of all images, and the next step
            // starts without old reads.
            image->reads.clear();
        } else {
            EXPECT_EQ(toc, nullptr) << where;
            EXPECT_EQ(read, test::gone) << where;
            EXPECT_EQ(out, std::vector<std::byte>(cd::bytesPerSector, std::byte{0})) << where;
        }
        // With the tray not loaded this covers the current slot too: a refused read must not reach
        // the image waiting there.
        for (auto* other : slots.images) {
            if (other) {
                EXPECT_TRUE(other->reads.empty()) << where << ": a read went to another slot";
            }
        }
    }
}

// Slots: 0 a disc, 1 empty, 2 a disc.
INSTANTIATE_TEST_SUITE_P(Door, ChangerTimeline,
                         testing::Values(Timeline{"Cycle",
                                                  {},
                                                  {
                                                      {0, Act::look, loaded, 0},
                                                      {0, Act::close, loaded, 0}, // closing a closed door does nothing
                                                      {0, Act::open, settling, 0},
                                                      {999, Act::look, settling, 0},
                                                      {1000, Act::look, open, 0},
                                                      {1500, Act::open, open, 0}, // nor opening an open one
                                                      {2000, Act::close, settling, 1},
                                                      {3999, Act::look, settling, 1},
                                                      {4000, Act::look, empty, 1},
                                                      {4000, Act::open, settling, 1},
                                                      {5000, Act::close, settling, 2},
                                                      {7000, Act::look, loaded, 2},
                                                      {7000, Act::open, settling, 2},
                                                      {8000, Act::close, settling, 0}, // back to the first slot
                                                      {10000, Act::look, loaded, 0},
                                                  }},
                                         Timeline{"TurnedRound",
                                                  {},
                                                  {
                                                      {0, Act::open, settling, 0},
                                                      {500, Act::open, settling,
                                                       0}, // still opening: the wait is not restarted
                                                      {1000, Act::look, open, 0},
                                                      {1000, Act::close, settling, 1},
                                                      {2000, Act::open, settling, 1},  // turned round while closing
                                                      {2500, Act::close, settling, 2}, // turned round while opening
                                                      {3000, Act::close, settling, 2}, // still closing: no other slot
                                                      {4499, Act::look, settling, 2},
                                                      {4500, Act::look, loaded, 2},
                                                  }},
                                         Timeline{"OwnDelays",
                                                  {Milliseconds(300), Milliseconds(700)},
                                                  {
                                                      {0, Act::open, settling, 0},
                                                      {300, Act::look, open, 0},
                                                      {300, Act::close, settling, 1},
                                                      {1000, Act::look, empty, 1},
                                                  }},
                                         Timeline{"NoDelays",
                                                  {Milliseconds(0), Milliseconds(0)},
                                                  {
                                                      {0, Act::open, open, 0},
                                                      {0, Act::close, empty, 1},
                                                      {0, Act::open, open, 1},
                                                      {0, Act::close, loaded, 2},
                                                  }}),
                         [](const testing::TestParamInfo<Timeline>& info) { return info.param.name; });

TEST(Changer, ReadsGoToTheLoadedImageUnchanged)
{
    SimulatedClock clock;
    auto slots = makeSlots({4});
    ImageChanger changer(clock, std::move(slots.owned));
    PatternImage& image = *slots.images[0];
    // Set through the plain pointer after the changer has taken the image; both refer to the same
    // object.
    image.failingSector = 30;

    std::vector<std::byte> out(3 * cd::bytesPerSector), expected(out.size());
    // The pattern depends on the sector, so equal bytes show that 2990 reached the image
    // unshifted. The disc has 4 * 750 = 3000 sectors, so the read ends inside it.
    EXPECT_EQ(changer.read(2990, 3, out), test::allRead);
    test::fillPattern(2990, 3, expected);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(changer.read(30, 1, out), test::silentAt(30, 1));
    // Exactly two entries: the read of three sectors was not split, and the failed one was not
    // tried again.
    EXPECT_EQ(image.reads, (std::vector<PatternImage::Read>{{2990, 3}, {30, 1}}));
}

TEST(Changer, NoSlotsOrAnImageWithoutTracksIsAnEmptyTray)
{
    SimulatedClock clock;
    // Without slots the door still moves and takes its time, but there is no next slot to go to,
    // so the number stays 0 after a whole cycle.
    ImageChanger none(clock, {});
    EXPECT_EQ(trayName(none.tray()), "empty");
    EXPECT_TRUE(none.closeTray()); // already closed: nothing
    EXPECT_TRUE(none.openTray());
    clock.advanceBy(Milliseconds(1000));
    EXPECT_TRUE(none.closeTray());
    clock.advanceBy(Milliseconds(2000));
    EXPECT_EQ(trayName(none.tray()), "empty");
    EXPECT_EQ(none.slot(), 0u);

    std::vector<std::unique_ptr<DiscImage>> blank;
    // The slot holds an image, not null, yet the absence of tracks alone must make the tray count
    // as empty.
    blank.push_back(std::make_unique<PatternImage>(std::vector<std::int64_t>{}));
    ImageChanger changer(clock, std::move(blank));
    EXPECT_EQ(trayName(changer.tray()), "empty");
    EXPECT_EQ(changer.toc(), nullptr);
    std::vector<std::byte> out(cd::bytesPerSector);
    EXPECT_EQ(changer.read(0, 1, out), test::gone);
}

TEST(Changer, GivesTheTitlesOfTheLoadedDiscOnly)
{
    SimulatedClock clock;
    auto slots = makeSlots({2, 0, 1});
    slots.images[0]->titles = {"First", "", "", "", {{"One", "", "", ""}, {"Two", "", "", ""}}};
    slots.images[2]->titles = {"Third", "", "", "", {{"Only", "", "", ""}}};
    ImageChanger changer(clock, std::move(slots.owned));
    EXPECT_EQ(changer.info(), slots.images[0]->titles);

    // One full cycle of the door in the default times. The titles must vanish as soon as the door
    // starts to open and stay away while the disc spins up, just as the table of contents does.
    const auto next = [&] {
        changer.openTray();
        EXPECT_EQ(changer.info(), DiscInfo{}) << "door opening";
        clock.advanceBy(Milliseconds(1000));
        changer.closeTray();
        EXPECT_EQ(changer.info(), DiscInfo{}) << "disc spinning up";
        clock.advanceBy(Milliseconds(2000));
    };
    next();
    EXPECT_EQ(changer.info(), DiscInfo{}) << "empty slot";
    next();
    EXPECT_EQ(changer.info(), slots.images[2]->titles);
}

// Discs put behind the door go in after the slot taken up: the next close
// takes up the first of them, the closes after it the rest, then the discs
// that were to follow. That one cycle of the door is hurried.
TEST(Changer, DiscsPutInAreTakenUpByTheNextCloses)
{
    // The expected counts follow from the order of the set. With slots {2, 3} and discs of 5 and 6
    // tracks put in at slot 0, the set becomes 2, 5, 6, 3, so the closes meet 5, 6, 3 and then 2
    // again.
    struct Case {
        const char* what;
        std::vector<int> slots; // track counts, 0 for an empty slot
        bool openFirst;
        std::vector<int> trackCountsAfterEachClose; // 0: empty
    };
    const std::vector<Case> cases{
        {"closed on an empty tray", {0}, false, {5, 6, 0, 5}},
        {"closed on a disc", {2, 3}, false, {5, 6, 3, 2}},
        {"open", {2, 3}, true, {5, 6, 3, 2}},
        {"open, last of the set", {0}, true, {5, 6, 0}},
    };
    const ChangerDoor::Delays own{Milliseconds(1000), Milliseconds(2000)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedClock clock;
        auto slots = makeSlots(c.slots);
        ImageChanger changer(clock, std::move(slots.owned), own);
        if (c.openFirst) {
            changer.openTray();
            clock.advanceBy(own.open);
        }
        // Null when the tray is open or empty, so the comparison after the insert also shows that
        // no disc appears before a close.
        const DiscToc* before = changer.toc();
        std::vector<std::unique_ptr<DiscImage>> discs;
        discs.push_back(std::make_unique<PatternImage>(std::vector<std::int64_t>(5, 750)));
        discs.push_back(std::make_unique<PatternImage>(std::vector<std::int64_t>(6, 750)));
        ASSERT_TRUE(changer.insertNext(std::move(discs)));
        EXPECT_EQ(changer.toc(), before) << "the tray holds what it held";
        std::vector<int> seen;
        for (std::size_t close = 0; close < c.trackCountsAfterEachClose.size(); ++close) {
            // The first cycle in the hurried times, the others in the door's own.
            const ChangerDoor::Delays delays = close == 0 ? ChangerDoor::hurried : own;
            // Where the discs went in through an open door, the first cycle has just its closing
            // half left to check.
            if (close > 0 || !c.openFirst) {
                changer.openTray();
                // Stopping one millisecond short and then adding it pins the delay from both
                // sides: a door too quick fails the first check, one too slow the second.
                clock.advanceBy(delays.open - Milliseconds(1));
                EXPECT_EQ(trayName(changer.tray()), "settling");
                clock.advanceBy(Milliseconds(1));
                EXPECT_EQ(trayName(changer.tray()), "open");
            }
            changer.closeTray();
            clock.advanceBy(delays.close - Milliseconds(1));
            EXPECT_EQ(trayName(changer.tray()), "settling");
            clock.advanceBy(Milliseconds(1));
            const DiscToc* toc = changer.toc();
            seen.push_back(toc ? static_cast<int>(toc->tracks.size()) : 0);
        }
        EXPECT_EQ(seen, c.trackCountsAfterEachClose);
    }

    // An image without tracks is no disc: the set is refused, the tray unchanged.
    SimulatedClock clock;
    // The refused set begins with a good disc of 5 tracks. Had that one been kept, the close below
    // would take it up and show 5 tracks instead of 2.
    auto slots = makeSlots({2});
    ImageChanger changer(clock, std::move(slots.owned), own);
    std::vector<std::unique_ptr<DiscImage>> discs;
    discs.push_back(std::make_unique<PatternImage>(std::vector<std::int64_t>(5, 750)));
    discs.push_back(std::make_unique<PatternImage>(std::vector<std::int64_t>{}));
    EXPECT_FALSE(changer.insertNext(std::move(discs)));
    EXPECT_FALSE(changer.insertNext({}));
    changer.openTray();
    clock.advanceBy(own.open);
    changer.closeTray();
    clock.advanceBy(own.close);
    EXPECT_EQ(changer.toc()->tracks.size(), 2u) << "a set of one: the close takes up the same disc";
}

// Discs come in while the door moves on another thread (run under
// ThreadSanitizer by the test command); each close takes up one of them.
TEST(Changer, InsertsAndDoorMovesOnTwoThreads)
{
    SimulatedClock clock;
    // With no delays a close takes effect without any advance of the clock, so the two threads
    // share nothing but the changer.
    ImageChanger changer(clock, {}, {Milliseconds(0), Milliseconds(0)});
    std::thread door([&] {
        for (int move = 0; move < 200; ++move) {
            changer.openTray();
            changer.closeTray();
        }
    });
    for (int disc = 0; disc < 50; ++disc) {
        std::vector<std::unique_ptr<DiscImage>> one;
        // Every disc has its own number of tracks, 1 to 50, by which it is recognised later.
        one.push_back(std::make_unique<PatternImage>(std::vector<std::int64_t>(disc + 1, 750)));
        changer.insertNext(std::move(one));
    }
    door.join();
    // Every disc is in the set: a close takes each up in turn.
    changer.openTray();
    std::set<int> seen;
    // These are 51 closes for 50 discs, which leaves one turn for a slot that shows as empty.
    for (int close = 0; close <= 50; ++close) {
        changer.closeTray();
        const DiscToc* toc = changer.toc();
        seen.insert(toc ? static_cast<int>(toc->tracks.size()) : 0);
        // Opened again for the next round, since closing a closed door would take up nothing.
        changer.openTray();
    }
    for (int tracks = 1; tracks <= 50; ++tracks) EXPECT_EQ(seen.count(tracks), 1u) << tracks;
}

// A reader thread reads while the window's thread asks after the tray and
// time passes, and sees the disc once the window's thread has seen it spun
// up (run under ThreadSanitizer by the test command).
TEST(Changer, ReaderRunsWhileTheTrayIsAsked)
{
    SimulatedClock clock;
    auto slots = makeSlots({2, 3});
    ImageChanger changer(clock, std::move(slots.owned), {Milliseconds(10), Milliseconds(20)});

    // From slot 0 the rounds load slots 1, 0, 1 and 0, so each image is used twice.
    for (int round = 0; round < 4; ++round) {
        // The reader is stopped whenever the door moves.
        changer.openTray();
        clock.advanceBy(Milliseconds(10));
        changer.closeTray();

        // Passes the news that the disc is loaded from this thread to the reader. `got` needs no
        // guard, because this thread leaves it alone until the join.
        std::atomic<bool> seen{false};
        std::vector<ReadResult> got;
        std::thread reader([&] {
            std::vector<std::byte> out(cd::bytesPerSector);
            for (int i = 0; got.empty() || got.back() != test::allRead; ++i) {
                // Taken before the read, not after: a read that starts once the flag is set must
                // succeed. Asked afterwards, the flag could turn true just behind a refused read
                // and end the loop without a good one.
                const bool last = seen.load();
                // The smaller disc has 2 * 750 = 1500 sectors, so numbers below 1000 lie on either
                // disc.
                got.push_back(changer.read(i % 1000, 1, out));
                if (last) break;
            }
        });
        // Time moves on by single milliseconds while the reader runs, so its reads can fall on
        // both sides of the moment the disc is ready.
        while (changer.tray() != TrayState::loaded) {
            EXPECT_EQ(changer.toc(), nullptr);
            clock.advanceBy(Milliseconds(1));
        }
        EXPECT_NE(changer.toc(), nullptr);
        seen.store(true);
        reader.join();

        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), test::allRead) << "round " << round;
        // The reader stops at its first success, so all results before the last must be refusals.
        EXPECT_EQ(std::count(got.begin(), got.end(), test::gone), static_cast<long>(got.size()) - 1);
        auto& reads = slots.images[changer.slot()]->reads;
        // One read in the image's notes, however many were refused: the refusals were answered
        // without asking the image.
        EXPECT_EQ(reads.size(), 1u);
        reads.clear();
    }
}

} // namespace
} // namespace spindl
