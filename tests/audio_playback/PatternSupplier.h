/*
 * Feeds a sink a known sample pattern and remembers which disc samples went out at which place in
 * the stream of supplied frames. A test thread opens, closes or moves the play while the sink
 * pulls frames, so one mutex guards all the state. The supplied count runs on across plays, which
 * lets a captured sample be traced back to a supply index.
 */
#pragma once

#include "drive/audio/AudioSink.h"
#include "support/DiscPattern.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace spindl::test {

// Supplies the pattern from a disc sample on; close() makes it supply nothing.
class PatternSupplier : public FrameSupplier {
public:
    Supplied supply(std::span<std::int16_t> out) override
    {
        std::lock_guard lock(mutex_);
        if (!open_) return {};
        const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(out.size() / 2, end_ - next_));
        for (std::size_t i = 0; i < frames; ++i) {
            out[2 * i] = test::patternLeft(next_ + static_cast<std::int64_t>(i));
            out[2 * i + 1] = test::patternRight(next_ + static_cast<std::int64_t>(i));
        }
        next_ += static_cast<std::int64_t>(frames);
        supplied_ += static_cast<std::int64_t>(frames);
        // A run always exists here, since only play() opens the supplier and it adds one.
        runs_.back().length += static_cast<std::int64_t>(frames);
        return {frames, next_ == end_};
    }

    void play(std::int64_t from, std::int64_t to = std::numeric_limits<std::int64_t>::max())
    {
        std::lock_guard lock(mutex_);
        next_ = from;
        end_ = to;
        open_ = true;
        runs_.push_back({supplied_, from, 0});
    }

    void close()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }

    // The play goes on to `to`, after its end if it had one.
    void extend(std::int64_t to)
    {
        std::lock_guard lock(mutex_);
        // No new run is needed: the last one keeps growing. `to` must not lie before next_, or the
        // frame count in supply() would go negative.
        end_ = to;
    }

    std::int64_t supplied() const
    {
        std::lock_guard lock(mutex_);
        return supplied_;
    }

    bool ended() const
    {
        std::lock_guard lock(mutex_);
        // Also true before the first play, when both are 0.
        return next_ == end_;
    }

    // The supply index of the frame that carried disc sample `sample`.
    std::optional<std::int64_t> supplyIndexOf(std::int64_t sample) const
    {
        std::lock_guard lock(mutex_);
        // After 1000 frames from 58800, a play from 1176000 starts at supply index 1000, so sample
        // 1176010 gives 1010. The earliest run wins when plays overlap.
        for (const Run& run : runs_) {
            if (sample >= run.discStart && sample < run.discStart + run.length)
                return run.supplyStart + (sample - run.discStart);
        }
        return std::nullopt;
    }

private:
    struct Run {
        std::int64_t supplyStart;
        std::int64_t discStart;
        std::int64_t length;
    };

    mutable std::mutex mutex_;
    std::int64_t next_ = 0;
    std::int64_t end_ = 0;
    bool open_ = false;
    std::int64_t supplied_ = 0;
    std::vector<Run> runs_;
};

} // namespace spindl::test
