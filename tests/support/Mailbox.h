#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace spindl::test {

// The owner's thread of background work: answers posted from any thread
// wait here until the test runs them on its own.
class Mailbox {
public:
    void post(std::function<void()> answer)
    {
        const std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
        came_.notify_all();
    }
    // Runs the answers as they come until `count` have been run; false
    // when they stop coming (the bound only stops a hang).
    bool run(std::size_t count)
    {
        for (std::size_t done = 0; done < count; ++done) {
            std::function<void()> answer;
            {
                std::unique_lock lock(mutex_);
                if (!came_.wait_for(lock, std::chrono::seconds(60), [this] { return !answers_.empty(); })) return false;
                answer = std::move(answers_.front());
                answers_.pop_front();
            }
            answer();
        }
        return true;
    }
    std::size_t waiting()
    {
        const std::lock_guard lock(mutex_);
        return answers_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable came_;
    std::deque<std::function<void()>> answers_;
};

} // namespace spindl::test
