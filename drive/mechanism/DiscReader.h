#pragma once

#include "drive/audio/AudioSink.h"
#include "drive/audio/Deemphasis.h"
#include "drive/disc/DiscSource.h"
#include "drive/mechanism/SampleRing.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace spindl {

// Reads the jobs of a ring from a disc source and is the sound output's
// supplier. Threaded, a thread of its own keeps the ring full, and supply()
// only copies what is queued. Inline (tests, simulated time), supply() first
// reads on the calling thread what the ring lacks, so a whole play runs
// deterministically without threads. A read stays within one track; data
// tracks come out as silence because the source reads them so. With
// `deemphasis`, the tracks marked as pre-emphasised are played through the
// de-emphasis filter.
class DiscReader final : public FrameSupplier {
public:
    DiscReader(DiscSource& source, SampleRing& ring, bool threaded, bool deemphasis = true);
    // Ends the reader's thread (after the read in flight).
    ~DiscReader() override;
    DiscReader(const DiscReader&) = delete;
    DiscReader& operator=(const DiscReader&) = delete;

    Supplied supply(std::span<std::int16_t> out) override;
    Supplied skip(std::size_t frames) override;

    // The first sector of a job the source could not read (it plays as
    // silence), once per stretch of the ring: later failures of the same
    // stretch are not told. Nothing when there is none to tell. Any thread.
    std::optional<std::int64_t> takeReadFailure();

private:
    void read(const SampleRing::Job& job);
    void noteFailure(const SampleRing::Job& job);
    // Inline: reads what the ring lacks. Threaded: nothing.
    void readInline();

    DiscSource& source_;
    SampleRing& ring_;
    std::vector<std::int16_t> samples_;
    const bool deemphasis_;
    Deemphasis filter_;
    // Where the filtered sound goes on: a job elsewhere starts the filter afresh.
    std::uint64_t filteredGeneration_ = 0;
    std::int64_t filteredUpTo_ = -1;
    std::mutex failureMutex_;
    std::optional<std::uint64_t> failedStretch_; // the generation last told of
    std::optional<std::int64_t> failure_;
    std::thread thread_;
};

} // namespace spindl
