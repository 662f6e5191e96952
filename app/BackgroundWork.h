#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace spindl::app {

// Work that may block for good (a file on a network mount that hangs, a CD
// drive that never answers) runs on a thread of its own, so that it holds up
// nothing but that thread; its answer is handed back through `deliver`.
//
// Contract: `deliver` may be called from any thread, and runs the function
// it is given later on the thread that owns this object (the window's). An
// answer still to come when this object is destroyed is dropped; its thread
// runs on to the end of its work, touching nothing of this object's.
class BackgroundWork {
public:
    using Deliver = std::function<void(std::function<void()> answer)>;

    explicit BackgroundWork(Deliver deliver) : shared_(std::make_shared<Shared>())
    {
        shared_->deliver = std::move(deliver);
    }
    ~BackgroundWork()
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->alive = false;
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work` on a thread of its own; then `answer` with its result, on
    // the owner's thread, unless this object is gone by then.
    template <typename Work, typename Answer>
    void run(Work work, Answer answer)
    {
        std::thread([shared = shared_, work = std::move(work), answer = std::move(answer)]() mutable {
            auto result = std::make_shared<decltype(work())>(work());
            const std::lock_guard lock(shared->mutex);
            if (!shared->alive) return;
            shared->deliver([shared, result, answer = std::move(answer)]() mutable {
                // Delivered on the owner's thread, where `alive` is written.
                if (shared->alive) answer(std::move(*result));
            });
        }).detach();
    }

private:
    struct Shared {
        std::mutex mutex;
        bool alive = true;
        Deliver deliver;
    };
    std::shared_ptr<Shared> shared_;
};

} // namespace spindl::app
