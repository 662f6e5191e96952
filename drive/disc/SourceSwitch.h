#pragma once

#include "drive/disc/DiscSource.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace spindl {

// The drive bay of a player that plays more than one kind of source (disc
// images, one CD drive or another): one source plays at a time, and the
// source named next comes in with a cycle of the door, as a disc does. The
// next opening of the door sets the playing source aside without moving its
// own door (a CD drive's tray stays where it is), and the bay reads open; the
// next closing takes up the source named next and closes its door
// (closeTray), as a close would. A close with a source named next while the
// playing source's own door is open takes it up too. The source set aside is
// destroyed at the next tray(). With no source named next, every call goes
// to the source that plays.
//
// Threads: as DiscSource. switchAtNextDoor() and playing() may also be
// called from the thread that calls tray() while a door move runs on
// another.
class SourceSwitch final : public DiscSource {
public:
    explicit SourceSwitch(std::unique_ptr<DiscSource> first);

    // Names the source that the next cycle of the door takes up, in place
    // of any named before.
    void switchAtNextDoor(std::unique_ptr<DiscSource> next);

    // The source that plays: until a close takes up the next, the one
    // before it (set aside by the opening, and not yet destroyed).
    DiscSource& playing() const { return *playing_.load(std::memory_order_acquire); }

    TrayState tray() override;
    const DiscToc* toc() override;
    DiscInfo info() override;
    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override;
    bool openTray() override;
    bool closeTray() override;
    std::string lastError() const override;
    Milliseconds settlesIn() override;
    // The playing source's, going on from where the one before left off.
    std::uint64_t changesByHand() override;

private:
    std::unique_ptr<DiscSource> owned_; // the source that plays
    std::atomic<DiscSource*> playing_;
    std::atomic<bool> setAside_{false};                // an opening set the playing source aside: the bay reads open
    std::vector<std::unique_ptr<DiscSource>> retired_; // replaced by a close; destroyed at the next tray()
    mutable std::mutex nextLock_;
    std::unique_ptr<DiscSource> next_;
    // The changes by hand told so far, and those of the sources before the
    // one that plays.
    std::uint64_t changesByHand_ = 0;
    std::uint64_t earlierByHand_ = 0;
};

} // namespace spindl
