#pragma once

#include <cstdint>
#include <optional>

namespace spindl {

// What a sound server reports about a playback stream, counted in stereo
// frames of the stream's own byte positions (bytes / 4).
struct StreamTiming {
    std::int64_t readIndex = 0;     // frames the server has handed on to the device
    bool readIndexValid = false;    // false while a local pause or flush makes it stale
    std::int64_t writeIndex = 0;    // where the next written frame lands
    bool writeIndexValid = false;   // false while a local seek or flush makes it stale
    std::int64_t deviceLatency = 0; // frames the device holds before they are heard
    std::int64_t sinceUnderrun = 0; // frames handed to the device since playing (re)started,
                                    // or, when not playing, since it ran dry
    bool playing = false;           // the stream's frames are being handed to the device
};

// The stream position being heard now: the read index less what the device
// still holds of this stream. After a restart the device first plays out the
// silence it took while the stream was dry; after running dry it plays out
// the stream's last frames.
std::int64_t heardStreamPosition(const StreamTiming& timing);

// Tells which supplied frame is heard, from where the frames went in the
// stream and what the server reports.
//
// Frames are written in runs: a run starts at start() or at the first write
// after discard(), and its frames lie back to back in the stream. Where a run
// starts is learned from the first report with a valid write index taken
// after its first write (the server places a run that starts after a discard
// at its read position, which the client does not know).
//
// Not thread-safe: the sink calls it with its own lock held.
class PlaybackLedger {
public:
    // `frames` supplied frames were written, at the end of the current run.
    void wrote(std::int64_t frames);

    // Every frame supplied so far is dropped and counts as passed; the next
    // written frame starts a new run.
    void discard();

    // A report of the server taken after every write so far: its write index,
    // when valid, counts all of them. True when it placed the heard index.
    bool report(const StreamTiming& timing);

    // While held (paused) reports do not move the heard index; discard() still does.
    void hold(bool held) { held_ = held; }

    // The supply index of the next frame to be heard. Never decreases and
    // never exceeds supplied().
    std::int64_t heardIndex() const { return heard_; }

    // Frames written so far: the supply index of the next frame to be written.
    std::int64_t supplied() const { return supplied_; }

    // Every written frame has been heard or dropped.
    bool allHeard() const { return heard_ == supplied_; }

private:
    std::int64_t supplied_ = 0;
    std::int64_t heard_ = 0;
    std::int64_t runStart_ = 0;               // supply index of the run's first frame
    std::int64_t runLength_ = 0;              // frames written in the run
    std::optional<std::int64_t> runPosition_; // stream position of its first frame, once known
    bool held_ = false;
};

} // namespace spindl
