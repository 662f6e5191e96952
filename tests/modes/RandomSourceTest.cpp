/*
 * Checks random numbers from both sides: ClockSeededRandom must give fresh values even if its
 * clock stands still, and the shuffle and random modes must call randomize before each next. For
 * the second part, Rig connects a Form1 to a simulated drive and to a LoggingRandom, whose log
 * shows the order of the calls.
 */
#include "platform/RandomSource.h"
#include "bindings/headless/HeadlessPlayer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace spindl {
namespace {

TEST(ClockSeededRandom, SuccessiveDrawsDifferWhenTheClockReadsTheSameEveryTime)
{
    int seedReads = 0;
    // If randomize only restarted the generator from this constant reading, all 200 draws would be
    // equal and the set would end with one value.
    ClockSeededRandom random([&] {
        ++seedReads;
        return std::uint64_t{1234567};
    });
    std::set<double> seen;
    for (int draw = 0; draw < 200; ++draw) {
        random.randomize();
        const double r = random.next();
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
        seen.insert(r);
    }
    EXPECT_EQ(seedReads, 200);
    EXPECT_EQ(seen.size(), 200u);
}

// Logs the calls the modes make and hands out the given values in turn.
class LoggingRandom final : public RandomSource {
public:
    explicit LoggingRandom(std::vector<double> values) : values_(std::move(values)) {}
    void randomize() override { log += 'R'; }
    double next() override
    {
        log += 'N';
        // Starts over after the last value, so the list must not be empty.
        return values_[next_++ % values_.size()];
    }
    std::string log;

private:
    std::vector<double> values_;
    std::size_t next_ = 0;
};

struct Rig {
    explicit Rig(std::vector<double> values)
        : drive(clock, {Disc::fromLengths({"0:10", "0:12", "0:08", "0:11"})}, VirtualDrive::Options{}),
          random(std::move(values)), form(Services{drive, toolkit, random, clock})
    {
        toolkit.attach(form);
        form.load();
    }
    // The order of these members matters: the clock is passed to the drive and the toolkit, and
    // the form takes all four.
    SimulatedClock clock;
    VirtualDrive drive;
    HeadlessToolkit toolkit{clock};
    LoggingRandom random;
    Form1 form;
};

// The generator is re-seeded before every single draw, redraws included.
TEST(RandomSeeding, ShuffleAndRandomReseedBeforeEveryDraw)
{
    // On four tracks a draw r gives 1 + the whole part of 4 * r: 0.5 gives 3, 0.9 gives 4 and 0.3
    // gives 2.
    Rig shuffle({0.5, 0.5, 0.5, 0.0, 0.9, 0.3});  // 3, two duplicates, then 1, 4, 2
    shuffle.toolkit.click(shuffle.form.cmd_shuf);
    EXPECT_EQ(shuffle.random.log, "RNRNRNRNRNRN");
    EXPECT_EQ(shuffle.form.lbl_cue.caption(), "C u e:  3 1 4 2");

    Rig random({0.3, 0.8});
    random.toolkit.click(random.form.cmd_rand);
    EXPECT_EQ(random.random.log, "RN");
    random.toolkit.advance(Milliseconds(14000));  // track 2 ends, the next tick picks again
    EXPECT_EQ(random.random.log, "RNRN");
}

} // namespace
} // namespace spindl
