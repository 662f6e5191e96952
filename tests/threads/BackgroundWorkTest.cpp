// Work on threads of its own, answers on the owner's thread (run under
// ThreadSanitizer by the test command): every answer comes once, in whatever
// order the work ends; an owner gone before its answers takes none of them,
// and work still running then ends on its own.
#include "app/BackgroundWork.h"
#include "tests/support/Mailbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <utility>

namespace spindl::app {
namespace {

using test::Mailbox;

TEST(BackgroundWork, EveryAnswerComesOnceOnTheOwnersThread)
{
    Mailbox owner;
    BackgroundWork work([&owner](std::function<void()> answer) { owner.post(std::move(answer)); });
    const auto here = std::this_thread::get_id();
    std::set<int> answered;
    constexpr int jobs = 50;
    for (int job = 0; job < jobs; ++job) {
        work.run([job] { return std::make_unique<int>(job); }, // a result that only moves
                 [&, here](std::unique_ptr<int> result) {
                     EXPECT_EQ(std::this_thread::get_id(), here);
                     EXPECT_TRUE(answered.insert(*result).second) << "twice: " << *result;
                 });
    }
    ASSERT_TRUE(owner.run(jobs));
    EXPECT_EQ(answered.size(), static_cast<std::size_t>(jobs));
}

// A result that says when it is destroyed: on its work's thread when no
// answer takes it.
class Token {
public:
    explicit Token(std::promise<void>& gone) : gone_(&gone) {}
    Token(Token&& other) noexcept : gone_(std::exchange(other.gone_, nullptr)) {}
    ~Token()
    {
        if (gone_ != nullptr) gone_->set_value();
    }

private:
    std::promise<void>* gone_;
};

TEST(BackgroundWork, AnOwnerGoneTakesNoAnswer)
{
    Mailbox owner;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> gone;
    int answers = 0;
    {
        BackgroundWork work([&owner](std::function<void()> answer) { owner.post(std::move(answer)); });
        // One answered before the owner goes, but not yet run; one still at work.
        work.run([] { return 1; }, [&answers](int) { ++answers; });
        work.run(
            [released, &gone] {
                released.wait();
                return Token(gone);
            },
            [&answers](Token) { ++answers; });
        while (owner.waiting() == 0) std::this_thread::yield();
    }
    release.set_value();
    // The work ends on its thread and its result goes with it, unanswered.
    EXPECT_EQ(gone.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_TRUE(owner.run(1)) << "the answer given before the owner went";
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(owner.waiting(), 0u) << "none given after";
}

} // namespace
} // namespace spindl::app
