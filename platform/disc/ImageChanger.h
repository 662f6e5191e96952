#pragma once

#include "platform/Clock.h"
#include "platform/disc/DiscImage.h"
#include "platform/disc/DiscSource.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace spindl {

// A drive whose tray cycles through a set of disc images, with the door
// timings of the virtual drive: it starts closed on slot 0; each close of
// the door takes up the next slot, cycling. A slot may be empty.
//
// Door, as the virtual drive's "set cdaudio door": opening a closed door
// gives settling for openDelay, then open; closing an open door takes up the
// next slot and gives settling for closeDelay, then loaded (or empty). Opening
// an open door and closing a closed one change nothing. While the door moves,
// a command the other way turns it round at once (closing a door still
// opening takes up the next slot); a command the same way changes nothing.
//
// Threads: as DiscSource. The slot's image is handed to the reader through an
// atomic, so read() may run while tray() or toc() do; a lock keeps the other
// calls apart, so tray(), toc() and insert() may also be called while a door
// move runs on another thread.
class ImageChanger final : public DiscSource {
public:
    struct Options {
        Milliseconds openDelay{1000};  // settling after the door opens
        Milliseconds closeDelay{2000}; // settling while a disc spins up
    };

    // `slots` may hold null (empty) slots; no slots at all is one empty slot.
    ImageChanger(Clock& clock, std::vector<std::unique_ptr<DiscImage>> slots, Options options);
    ImageChanger(Clock& clock, std::vector<std::unique_ptr<DiscImage>> slots)
        : ImageChanger(clock, std::move(slots), Options{})
    {
    }

    TrayState tray() override;
    // The loaded image's table of contents; it lives as long as the changer.
    const DiscToc* toc() override;
    // Delegates to the loaded image once tray() or toc() has seen the disc
    // spun up; otherwise noDisc, with `out` silent.
    ReadStatus read(std::int64_t first, int count, std::span<std::byte> out) override;
    // Never fail.
    bool openTray() override;
    bool closeTray() override;

    // Puts `image` (with tracks) behind the door. With the door closed on an
    // empty slot it goes into that slot at once, and the tray reads loaded
    // from the next tray() on; otherwise it goes into the slot after the one
    // taken up, so the next close of the door takes it up. Returns true when
    // it went in at once; an image without tracks is refused (false, the
    // tray unchanged). May be called at any moment from the thread that
    // calls tray().
    bool insert(std::unique_ptr<DiscImage> image);

    // The index of the slot last taken up.
    std::size_t slot() const { return slot_; }

private:
    enum class Door { closed, opening, open, closing };

    // Finishes a door movement whose time is up.
    void settle();
    // The image a reader may read now: the slot's, once the door is closed.
    void publish();

    Clock& clock_;
    Options options_;
    std::vector<std::unique_ptr<DiscImage>> slots_;
    std::size_t slot_ = 0;
    Door door_ = Door::closed;
    Milliseconds settlesAt_{0};
    std::atomic<DiscImage*> readable_{nullptr};
    std::mutex moving_; // held by every call but read()
};

} // namespace spindl
