#pragma once

// A disc source that holds a set of disc images, as a changer does: each
// close of the door takes up the next slot (an empty slot reads as an empty
// tray), and the door settles after a while on a clock. It checks what the
// source contract asks of its caller: no read while the door moves.

#include "platform/Clock.h"
#include "drive/disc/DiscImage.h"
#include "drive/disc/DiscSource.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace spindl::test {

class DiscChangerFake final : public DiscSource {
public:
    DiscChangerFake(Clock& clock, std::vector<std::shared_ptr<DiscImage>> slots, Milliseconds openDelay,
                    Milliseconds closeDelay)
        : clock_(clock), slots_(std::move(slots)), openDelay_(openDelay), closeDelay_(closeDelay)
    {
        if (slots_.empty()) slots_.emplace_back();
    }

    TrayState tray() override
    {
        std::lock_guard lock(mutex_);
        return trayNow();
    }

    const DiscToc* toc() override
    {
        std::lock_guard lock(mutex_);
        return trayNow() == TrayState::loaded ? &slots_[slot_]->toc() : nullptr;
    }

    ReadStatus read(std::int64_t first, int count, std::span<std::byte> out) override
    {
        std::shared_ptr<DiscImage> image;
        {
            std::lock_guard lock(mutex_);
            if (trayNow() == TrayState::loaded) image = slots_[slot_];
        }
        if (!image) return ReadStatus::noDisc;
        reading_.fetch_add(1);
        const auto status = image->read(first, count, out);
        reading_.fetch_sub(1);
        return status;
    }

    bool openTray() override { return move(Door::opening, openDelay_); }
    bool closeTray() override { return move(Door::closing, closeDelay_); }
    std::string lastError() const override
    {
        std::lock_guard lock(mutex_);
        return lastError_;
    }

    // The next door moves are refused with `why`.
    void refuseDoor(std::string why)
    {
        std::lock_guard lock(mutex_);
        refusal_ = std::move(why);
    }
    // Another disc in the current slot without the door moving, as a real
    // drive finds when a disc was changed behind its back.
    void swapDisc(std::shared_ptr<DiscImage> image)
    {
        std::lock_guard lock(mutex_);
        slots_[slot_] = std::move(image);
    }
    std::size_t slot() const
    {
        std::lock_guard lock(mutex_);
        return slot_;
    }
    // True when the door moved while a read was in flight.
    bool readDuringDoorMove() const { return readDuringDoorMove_.load(); }

private:
    enum class Door { closed, opening, open, closing };

    TrayState trayNow()
    {
        if ((door_ == Door::opening || door_ == Door::closing) && clock_.now() >= settlesAt_)
            door_ = door_ == Door::opening ? Door::open : Door::closed;
        switch (door_) {
        case Door::opening:
        case Door::closing: return TrayState::settling;
        case Door::open: return TrayState::open;
        case Door::closed: break;
        }
        return slots_[slot_] ? TrayState::loaded : TrayState::empty;
    }

    bool move(Door to, Milliseconds delay)
    {
        if (reading_.load() != 0) readDuringDoorMove_ = true;
        std::lock_guard lock(mutex_);
        if (!refusal_.empty()) {
            lastError_ = refusal_;
            refusal_.clear();
            return false;
        }
        if (to == Door::closing) slot_ = (slot_ + 1) % slots_.size();
        door_ = to;
        settlesAt_ = clock_.now() + delay;
        return true;
    }

    Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<DiscImage>> slots_;
    Milliseconds openDelay_;
    Milliseconds closeDelay_;
    std::size_t slot_ = 0;
    Door door_ = Door::closed;
    Milliseconds settlesAt_{0};
    std::string refusal_;
    std::string lastError_;
    std::atomic<int> reading_{0};
    std::atomic<bool> readDuringDoorMove_{false};
};

} // namespace spindl::test
