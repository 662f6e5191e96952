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

// Reads the jobs of a ring from a disc source into the ring. Threaded, a
// thread of its own waits for the ring's jobs; inline, readWanted() reads on
// the calling thread what the ring lacks. A read stays within one track; data
// tracks come out as silence because the source reads them so. With
// `deemphasis`, the tracks marked as pre-emphasised are played through the
// de-emphasis filter.
//
// What the source could not read of the frames the ring took is kept to be
// told, once a stretch: a run that starts within or at the end of the last
// one of the same generation of the ring goes on with it and is not kept.
class DiscReader {
public:
    DiscReader(DiscSource& source, SampleRing& ring, bool threaded, bool deemphasis = true);
    // Ends the reader's thread (after the read in flight).
    ~DiscReader();
    DiscReader(const DiscReader&) = delete;
    DiscReader& operator=(const DiscReader&) = delete;

    // Inline: reads every job the ring has now. Threaded: nothing.
    void readWanted();

    // The runs that each began a stretch the source could not read, in
    // order, since the last call; emptied. Any thread.
    std::vector<Unreadable> takeUnreadable();
    // Where the source last set its drive to read faster (ReadResult::
    // readFaster), if it did since the last call; emptied. Any thread.
    std::optional<std::int64_t> takeReadFaster();

private:
    void read(const SampleRing::Job& job);
    void keepUnreadable(const SampleRing::Job& job, const ReadResult& result);

    DiscSource& source_;
    SampleRing& ring_;
    std::vector<std::int16_t> samples_;
    const bool deemphasis_;
    Deemphasis filter_;
    // Where the filtered sound goes on: a job elsewhere starts the filter afresh.
    std::uint64_t filteredGeneration_ = 0;
    std::int64_t filteredUpTo_ = -1;
    std::mutex unreadableMutex_;
    std::vector<Unreadable> untold_;
    std::optional<std::int64_t> readFaster_; // the sector
    Unreadable lastRun_{-1, 0, false};       // the last run kept or gone on with
    std::uint64_t lastRunGeneration_ = 0;
    std::thread thread_;
};

// The ring as the sound output's supplier, reading on the calling thread
// what the ring lacks before each supply: for simulated time, where a whole
// play runs deterministically without threads.
class InlineReading final : public FrameSupplier {
public:
    InlineReading(SampleRing& ring, DiscReader& reader) : ring_(ring), reader_(reader) {}

    Supplied supply(std::span<std::int16_t> out) override
    {
        reader_.readWanted();
        return ring_.supply(out);
    }
    Supplied skip(std::size_t frames) override
    {
        reader_.readWanted();
        return ring_.skip(frames);
    }

private:
    SampleRing& ring_;
    DiscReader& reader_;
};

} // namespace spindl
