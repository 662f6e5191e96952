// One toolkit contract, the same tests on every binding: letting events
// through, ticks that fall due, modal boxes that hold ticks back, and timers
// that follow their models. On Qt, time is real: intervals are short, the
// bounds only guard against a hang, and the checks rest on the order in which
// things fall due, not on how fast the machine is. The one assumption: a box
// held open for 100 ms is closed before a 500 ms timer falls due.
#include "HeadlessAdapter.h"
#ifdef SPINDL_QT_BINDING
#include "QtAdapter.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace spindl::bindings_test {
namespace {

constexpr Milliseconds hangGuard(5000);

// When each tick of a timer ran, and how deep its ticks were nested.
struct Ticks {
    std::vector<Milliseconds> at;
    int running = 0;
    int deepest = 0;
    std::size_t count() const { return at.size(); }
};

template <typename Binding>
class ToolkitContract : public ::testing::Test {
protected:
    ToolkitContract()
    {
        // Every timer still and without a handler: each test sets up its own.
        for (Timer* timer : form.timers()) {
            timer->setEnabled(false);
            timer->onTick = {};
        }
    }

    // `timer` at `intervalMs`, its ticks noted in `ticks`; `during` runs
    // inside each tick.
    void watch(Timer& timer, int intervalMs, Ticks& ticks, std::function<void()> during = {})
    {
        timer.setIntervalMs(intervalMs);
        timer.onTick = [this, &ticks, during = std::move(during)] {
            ticks.at.push_back(binding.now());
            ++ticks.running;
            ticks.deepest = std::max(ticks.deepest, ticks.running);
            if (during) during();
            --ticks.running;
        };
    }

    bool runUntil(const std::function<bool()>& done) { return binding.runUntil(done, hangGuard); }

    Binding binding;
    Form1& form = binding.form;
    Toolkit& toolkit = binding.toolkit;
};

struct BindingName {
    template <typename Binding>
    static std::string GetName(int)
    {
        return Binding::name;
    }
};

#ifdef SPINDL_QT_BINDING
using Bindings = ::testing::Types<HeadlessAdapter, QtAdapter>;
#else
using Bindings = ::testing::Types<HeadlessAdapter>;
#endif
TYPED_TEST_SUITE(ToolkitContract, Bindings, BindingName);

TYPED_TEST(ToolkitContract, NoTickRunsBeforeStartUpHasFinished)
{
    Ticks ticks;
    this->watch(this->form.Timer1, 10, ticks);
    this->form.Timer1.setEnabled(true);
    this->toolkit.doEventsFor(Milliseconds(60));
    EXPECT_EQ(ticks.count(), 0u);

    this->binding.start();
    EXPECT_TRUE(this->runUntil([&] { return ticks.count() >= 1; }));
}

// What is pending when doEvents is called runs once; what it queues waits for
// the next call, unless a handler lets events through itself: then the
// pending events run nested inside that handler.
TYPED_TEST(ToolkitContract, DoEventsRunsWhatIsPendingNowOnce)
{
    this->binding.start();
    std::vector<std::string> ran;
    auto note = [&](const char* what) { return [&ran, what] { ran.push_back(what); }; };

    this->binding.post([&] {
        ran.push_back("first");
        this->binding.post(note("queued by first"));
    });
    this->binding.post(note("second"));
    this->toolkit.doEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    this->toolkit.doEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by first"}));

    ran.clear();
    this->binding.post([&] {
        ran.push_back("handler");
        this->binding.post(note("queued by handler"));
        this->toolkit.doEvents();
        ran.push_back("handler ends");
    });
    this->binding.post(note("pending"));
    this->toolkit.doEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"handler", "pending", "queued by handler", "handler ends"}));
}

TYPED_TEST(ToolkitContract, DoEventsForRunsTheTicksThatFallDueAndReturnsOnceTheTimeHasPassed)
{
    this->binding.start();
    constexpr int interval = 10;
    Ticks ticks;
    this->watch(this->form.Timer2, interval, ticks);
    bool posted = false;
    this->binding.post([&] { posted = true; });

    const Milliseconds enabled = this->binding.now();
    this->form.Timer2.setEnabled(true);
    this->toolkit.doEventsFor(Milliseconds(100));
    const Milliseconds returned = this->binding.now();

    EXPECT_TRUE(posted);
    EXPECT_GE(returned - enabled, Milliseconds(100));
    ASSERT_GE(ticks.count(), 1u);
    // Ticks come an interval apart at most as often, none made up in a burst.
    EXPECT_LE(ticks.count(), static_cast<std::size_t>((returned - enabled) / Milliseconds(interval)) + 1);
    EXPECT_GE(ticks.at.front() - enabled, Milliseconds(interval - 1));
    EXPECT_LE(ticks.at.back(), returned);
}

// A tick opens a box, as the status refresh does when a query fails. The
// ticks that fall due while it is open are dropped and that timer starts its
// interval again when it closes; a timer whose tick did not fall due keeps
// its phase.
TYPED_TEST(ToolkitContract, ABoxDropsTheTicksDueWhileItIsOpenAndRestartsOnlyTheirTimers)
{
    this->binding.start();
    Form1& form = this->form;
    constexpr int fastInterval = 15;
    constexpr Milliseconds boxOpen(100);
    this->binding.holdBoxesOpenFor(boxOpen);

    // slow is enabled before the box and falls due after it; reference is
    // enabled as the box closes, with a shorter interval. slow ticks first
    // only if the box left its phase alone.
    std::vector<std::string> order;
    Ticks fast, slow, reference;
    bool boxOpenNow = false;
    int ticksInBox = 0;
    this->watch(form.Timer1, fastInterval, fast, [&] {
        if (boxOpenNow) ++ticksInBox;
        if (fast.count() != 1) return;
        boxOpenNow = true;
        form.Doink();
        boxOpenNow = false;
        form.Timer3.setEnabled(true);
    });
    this->watch(form.Timer2, 500, slow, [&] { order.push_back("slow"); });
    this->watch(form.Timer3, 450, reference, [&] { order.push_back("reference"); });
    form.Timer2.setEnabled(true);
    form.Timer1.setEnabled(true);

    ASSERT_TRUE(this->runUntil([&] { return reference.count() >= 1 && slow.count() >= 1 && fast.count() >= 3; }));
    EXPECT_EQ(ticksInBox, 0);
    EXPECT_EQ(fast.deepest, 1);
    EXPECT_GE(fast.at[1] - fast.at[0], boxOpen);
    // 1 ms for the clock's rounding.
    EXPECT_GE(fast.at[1] - this->binding.lastBoxClosedAt(), Milliseconds(fastInterval - 1))
        << "the fast timer starts its interval again once the box has closed";
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "slow") << "the slow timer kept its phase";
}

TYPED_TEST(ToolkitContract, ADisabledTimerNeverTicks)
{
    this->binding.start();
    Form1& form = this->form;
    {
        SCOPED_TRACE("disabled before it falls due");
        Ticks ticks;
        this->watch(form.Timer2, 10, ticks);
        form.Timer2.setEnabled(true);
        form.Timer2.setEnabled(false);
        this->toolkit.doEventsFor(Milliseconds(60));
        EXPECT_EQ(ticks.count(), 0u);
    }
    {
        SCOPED_TRACE("disabled by its own tick");
        Ticks ticks;
        this->watch(form.Timer2, 10, ticks, [&] { form.Timer2.setEnabled(false); });
        form.Timer2.setEnabled(true);
        this->toolkit.doEventsFor(Milliseconds(60));
        EXPECT_EQ(ticks.count(), 1u);
    }
    {
        // Both fall due together; the first one's tick switches the second off.
        SCOPED_TRACE("disabled by another tick due at the same time");
        Ticks first, second;
        this->watch(form.Timer3, 10, first, [&] { form.Timer2.setEnabled(false); });
        this->watch(form.Timer2, 10, second);
        form.Timer3.setEnabled(true);
        form.Timer2.setEnabled(true);
        EXPECT_TRUE(this->runUntil([&] { return first.count() >= 3; }));
        EXPECT_EQ(second.count(), 0u);
        form.Timer3.setEnabled(false);
    }
}

TYPED_TEST(ToolkitContract, RestartingTheIntervalNeverStartsAStoppedTimer)
{
    this->binding.start();
    Timer& timer = this->form.Timer2;
    Ticks ticks;
    this->watch(timer, 10, ticks);
    timer.restartInterval();
    timer.setIntervalMs(12);
    this->toolkit.doEventsFor(Milliseconds(60));
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(ticks.count(), 0u);

    // Enabled later, it runs at the interval it was last given.
    const Milliseconds enabled = this->binding.now();
    timer.setEnabled(true);
    ASSERT_TRUE(this->runUntil([&] { return ticks.count() >= 1; }));
    EXPECT_GE(ticks.at.front() - enabled, Milliseconds(11));
}

// A tick that lets events through for longer than its interval: the other
// timers tick inside it, its own timer does not, and ticks on afterwards.
TYPED_TEST(ToolkitContract, ATimerNeverReEntersItsOwnTick)
{
    this->binding.start();
    Form1& form = this->form;
    Ticks own, other;
    std::size_t otherInside = 0;
    this->watch(form.Timer2, 10, own, [&] {
        if (own.count() != 1) return;
        const std::size_t before = other.count();
        this->toolkit.doEventsFor(Milliseconds(60));
        otherInside = other.count() - before;
    });
    this->watch(form.Timer3, 10, other);
    form.Timer2.setEnabled(true);
    form.Timer3.setEnabled(true);

    ASSERT_TRUE(this->runUntil([&] { return own.count() >= 2; }));
    EXPECT_EQ(own.deepest, 1);
    EXPECT_GE(otherInside, 1u);
    EXPECT_GE(own.at[1] - own.at[0], Milliseconds(60));
}

// A wait without input lets its time pass and runs nothing: the click that
// comes meanwhile and the two ticks that fall due are held, the click and one
// tick run at the next doEvents, in that order. (A later tick may fall due by
// then on a slow machine, and runs after them.)
TYPED_TEST(ToolkitContract, AWaitWithoutInputHoldsInputAndOneTickForTheNextDoEvents)
{
    this->binding.start();
    Form1& form = this->form;
    constexpr int interval = 50;
    std::vector<std::string> ran;
    Ticks ticks;
    this->watch(form.Timer2, interval, ticks, [&] { ran.push_back("tick"); });
    form.cmd_rep.onClick = [&] { ran.push_back("click"); };
    this->binding.clickAfter(Milliseconds(20), form.cmd_rep);

    const Milliseconds started = this->binding.now();
    form.Timer2.setEnabled(true);
    this->toolkit.waitWithoutInput(Milliseconds(120));
    const Milliseconds waited = this->binding.now();
    EXPECT_GE(waited - started, Milliseconds(120));
    EXPECT_TRUE(ran.empty());

    this->toolkit.doEvents();
    ASSERT_GE(ran.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(ran.begin(), ran.begin() + 2), (std::vector<std::string>{"click", "tick"}));
    const auto later = static_cast<std::size_t>((this->binding.now() - waited) / Milliseconds(interval));
    EXPECT_LE(ticks.count(), 1 + later) << "held ticks run once";
    form.Timer2.setEnabled(false);
}

// The pass of a loop that waits for a release: input ends it early, once the
// input's handler has run; ticks alone do not.
TYPED_TEST(ToolkitContract, DoEventsUntilInputReturnsOnceAnInputHandlerHasRun)
{
    this->binding.start();
    Form1& form = this->form;
    Ticks ticks;
    this->watch(form.Timer2, 10, ticks);
    bool clicked = false;
    form.cmd_rep.onClick = [&] { clicked = true; };
    form.Timer2.setEnabled(true);

    Milliseconds started = this->binding.now();
    this->toolkit.doEventsUntilInput(Milliseconds(60));
    EXPECT_GE(this->binding.now() - started, Milliseconds(60));
    EXPECT_GE(ticks.count(), 1u);

    this->binding.clickAfter(Milliseconds(30), form.cmd_rep);
    started = this->binding.now();
    this->toolkit.doEventsUntilInput(hangGuard);
    EXPECT_TRUE(clicked);
    EXPECT_GE(this->binding.now() - started, Milliseconds(29)); // 1 ms for the clock's rounding
    EXPECT_LT(this->binding.now() - started, hangGuard);
    form.Timer2.setEnabled(false);
}

} // namespace
} // namespace spindl::bindings_test
