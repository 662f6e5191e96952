#pragma once

// A disc source that holds a set of disc images behind a changer's door
// (ChangerDoor: each close takes up the next slot; an empty slot reads as an
// empty tray). Unlike the image changer it can refuse a door move and have
// its disc swapped behind its back, and it checks what the source contract
// asks of its caller: no read while the door moves.

#include "drive/disc/ChangerDoor.h"
#include "drive/disc/DiscImage.h"
#include "drive/disc/DiscSource.h"
#include "platform/Clock.h"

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
    DiscChangerFake(Clock& clock, std::vector<std::shared_ptr<DiscImage>> slots, ChangerDoor::Delays delays)
        : slots_(withOne(std::move(slots))),
          door_(clock, slots_.size(), delays)
    {
    }

    TrayState tray() override
    {
        std::lock_guard lock(mutex_);
        return trayNow();
    }

    const DiscToc* toc() override
    {
        std::lock_guard lock(mutex_);
        return trayNow() == TrayState::loaded ? &slots_[door_.slot()]->toc() : nullptr;
    }

    DiscInfo info() override
    {
        std::lock_guard lock(mutex_);
        return trayNow() == TrayState::loaded ? slots_[door_.slot()]->info() : DiscInfo{};
    }

    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override
    {
        std::shared_ptr<DiscImage> image;
        {
            std::lock_guard lock(mutex_);
            if (trayNow() == TrayState::loaded) image = slots_[door_.slot()];
        }
        if (!image) return ReadResult::withoutDisc();
        reading_.fetch_add(1);
        ReadResult result = image->read(first, count, out);
        reading_.fetch_sub(1);
        return result;
    }

    Milliseconds settlesIn() override
    {
        std::lock_guard lock(mutex_);
        return door_.settlesIn();
    }
    bool openTray() override { return move(true); }
    bool closeTray() override { return move(false); }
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
        slots_[door_.slot()] = std::move(image);
    }
    std::size_t slot() const
    {
        std::lock_guard lock(mutex_);
        return door_.slot();
    }
    // True when the door moved while a read was in flight.
    bool readDuringDoorMove() const { return readDuringDoorMove_.load(); }

private:
    static std::vector<std::shared_ptr<DiscImage>> withOne(std::vector<std::shared_ptr<DiscImage>> slots)
    {
        if (slots.empty()) slots.emplace_back();
        return slots;
    }

    TrayState trayNow() const
    {
        return door_.tray([this](std::size_t slot) { return slots_[slot] != nullptr; });
    }

    bool move(bool open)
    {
        if (reading_.load() != 0) readDuringDoorMove_ = true;
        std::lock_guard lock(mutex_);
        if (!refusal_.empty()) {
            lastError_ = refusal_;
            refusal_.clear();
            return false;
        }
        if (open) {
            door_.open();
        } else {
            door_.close();
        }
        return true;
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<DiscImage>> slots_;
    ChangerDoor door_;
    std::string refusal_;
    std::string lastError_;
    std::atomic<int> reading_{0};
    std::atomic<bool> readDuringDoorMove_{false};
};

} // namespace spindl::test
