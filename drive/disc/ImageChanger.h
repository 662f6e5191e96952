#pragma once

#include "drive/disc/ChangerDoor.h"
#include "drive/disc/DiscImage.h"
#include "drive/disc/DiscSource.h"
#include "platform/Clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace spindl {

// A drive whose tray cycles through a set of disc images behind the door of
// a changer (ChangerDoor, with the virtual drive's timings): it starts closed
// on slot 0; each close of the door takes up the next slot, cycling. A slot
// may be empty.
//
// Threads: as DiscSource. The slot's image is handed to the reader through an
// atomic, so read() may run while tray() or toc() do; a lock keeps the other
// calls apart, so tray(), toc(), info() and insert() may also be called while
// a door move runs on another thread.
class ImageChanger final : public DiscSource {
public:
    // `slots` may hold null (empty) slots; no slots at all is one empty slot.
    ImageChanger(Clock& clock, std::vector<std::unique_ptr<DiscImage>> slots, ChangerDoor::Delays delays = {});

    TrayState tray() override;
    // The loaded image's table of contents; it lives as long as the changer.
    const DiscToc* toc() override;
    // The loaded image's titles and codes.
    DiscInfo info() override;
    // Delegates to the loaded image once tray() or toc() has seen the disc
    // spun up; otherwise noDisc, with `out` silent.
    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override;
    // Never fail.
    bool openTray() override;
    bool closeTray() override;
    // The door's own time (ChangerDoor).
    Milliseconds settlesIn() override;

    // Puts `images` behind the door, in the slots after the one taken up and
    // in their order, so that the next close of the door takes up the first
    // of them and the closes after it the rest, then the discs that were
    // behind them. The door's next opening and closing are hurried
    // (ChangerDoor::hurryNextCycle). False, changing nothing, when `images`
    // is empty or one of them has no tracks. May be called at any moment from
    // the thread that calls tray().
    bool insertNext(std::vector<std::unique_ptr<DiscImage>> images);

    // The index of the slot last taken up.
    std::size_t slot() const { return door_.slot(); }

private:
    static std::vector<std::unique_ptr<DiscImage>> withDiscs(std::vector<std::unique_ptr<DiscImage>> slots);
    // The slot's image once the door is closed, else null.
    DiscImage* loaded() const;
    // The image a reader may read now: loaded().
    void publish();

    std::vector<std::unique_ptr<DiscImage>> slots_;
    ChangerDoor door_;
    std::atomic<DiscImage*> readable_{nullptr};
    mutable std::mutex moving_; // held by every call but read()
};

} // namespace spindl
