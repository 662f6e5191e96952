#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace spindl {

// Where a sink takes its samples from.
class FrameSupplier {
public:
    struct Supplied {
        std::size_t frames = 0; // stereo frames written
        bool endOfPlay = false; // nothing follows until the next play: play out what is queued
    };

    virtual ~FrameSupplier() = default;

    // Writes up to out.size() / 2 stereo frames (interleaved left, right;
    // 16-bit, 44.1 kHz) into `out` and says how many. Fewer (or none) when
    // no more are ready yet; the sink then waits or plays silence, which is
    // not counted as heard. Called on the sink's own thread, or on the thread
    // that calls the sink (the silent sink). Never blocks on I/O.
    virtual Supplied supply(std::span<std::int16_t> out) = 0;

    // As supply(), for up to `frames` frames that nobody hears (the silent
    // sink's): a supplier that can leave them uncopied says so here. This one
    // supplies them into a scratch buffer and drops them.
    virtual Supplied skip(std::size_t frames)
    {
        std::array<std::int16_t, 2 * 1024> scratch;
        Supplied skipped;
        while (skipped.frames < frames) {
            const std::size_t wanted = std::min(frames - skipped.frames, scratch.size() / 2);
            const Supplied got = supply(std::span(scratch).first(2 * wanted));
            skipped.frames += got.frames;
            skipped.endOfPlay = got.endOfPlay;
            if (got.frames < wanted) break;
        }
        return skipped;
    }
};

// The sound output: a stream the sink pulls from a FrameSupplier.
//
// Every frame the supplier hands out has a supply index: 0 for the first
// frame supplied after start(), counting up by one per frame. The sink tells
// which of them has been heard, so the caller can tell the heard position
// from the frames it supplied.
//
// Threads: the methods are called from one thread at a time (the window's,
// or a sink that wraps this one, under its lock). supply() may run meanwhile
// on the sink's own thread.
class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Starts a stream, paused, pulling from `supplier` (which must outlive
    // the stream). False, with lastError() set, when no sound server can be
    // reached; the sink is then unusable.
    virtual bool start(FrameSupplier& supplier) = 0;

    // Pausing stops the sound within about 20 ms; resuming goes on with the
    // first frame not yet heard. Once paused, heardIndex() settles (at once,
    // or as soon as the sound server has confirmed the pause) on the first
    // frame not heard, and then does not move until resumed.
    virtual void setPaused(bool paused) = 0;

    // Drops every frame supplied and not yet heard: none of them is ever
    // heard, and the next frame supplied is the next one heard. Returns at
    // once.
    virtual void discard() = 0;

    // The supply index of the next frame to be heard: the number of supplied
    // frames heard so far plus those dropped by discard(). Never decreases and
    // never exceeds the number of frames supplied. Underruns (silence because
    // nothing was supplied) do not move it.
    virtual std::int64_t heardIndex() = 0;

    // What the stream is called where the desktop lists what plays (a sound
    // server's media name): the title of the track being heard. Any time;
    // an output that cannot show it ignores it.
    virtual void setTitle(const std::string& title) { (void)title; }

    // One line saying why start() failed, or why the output was lost.
    virtual std::string lastError() const { return {}; }

    // Called once, when an output that started is lost for good (its stream
    // failed or was killed, the sound server went away): heardIndex() then
    // stays where it got to and the other methods do nothing. It may run on
    // the sink's own thread with the sink's lock held, so it must not call the
    // sink; it only passes the news on. Set before start(). A suspended
    // device is not a loss. A sink that cannot be lost ignores it.
    using LossHandler = std::function<void()>;
    virtual void onLoss(LossHandler handler) { (void)handler; }
};

} // namespace spindl
