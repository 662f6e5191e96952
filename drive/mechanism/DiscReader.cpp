/*
 * Turns the ring's jobs into samples: a job is cut to one track, read from the source, put in the
 * machine's byte order, de-emphasised where its track needs it and delivered. Either the reader's
 * thread or readWanted() runs this loop, so the sample buffer and the filter need no lock. The
 * mutex guards what is kept for other threads to take. Ring and source must outlive the reader.
 */
#include "drive/mechanism/DiscReader.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace spindl {

DiscReader::DiscReader(DiscSource& source, SampleRing& ring, bool threaded, bool deemphasis)
    : source_(source),
      ring_(ring),
      samples_(static_cast<std::size_t>(SampleRing::sectorsPerJob) * cd::samplesPerSector * 2),
      deemphasis_(deemphasis)
{
    if (threaded) {
        thread_ = std::thread([this] {
            while (const auto job = ring_.waitForJob()) read(*job);
        });
    }
}

DiscReader::~DiscReader()
{
    if (thread_.joinable()) {
        // Makes waitForJob() return empty, which ends the thread's loop; without it the join could
        // wait forever.
        ring_.shutdown();
        thread_.join();
    }
}

void DiscReader::readWanted()
{
    if (thread_.joinable()) return;
    while (const auto job = ring_.takeJob()) read(*job);
}

void DiscReader::keepUnreadable(const SampleRing::Job& job, const ReadResult& result)
{
    std::lock_guard lock(unreadableMutex_);
    for (const Unreadable& run : result.unreadable) {
        const std::int64_t lastEnd = lastRun_.first + lastRun_.count;
        // After a run of 5 at sector 100, a run of 3 at 105 stretches lastRun_ to 8 and is not
        // kept; one at 110 is kept as new. Taking the kept runs leaves lastRun_ alone, so a
        // stretch already told is not told again as it goes on.
        if (job.generation == lastRunGeneration_ && run.first >= lastRun_.first && run.first <= lastEnd) {
            lastRun_.count = std::max(lastEnd, run.first + run.count) - lastRun_.first; // it goes on
            continue;
        }
        untold_.push_back(run);
        lastRun_ = run;
        lastRunGeneration_ = job.generation;
    }
}

std::vector<Unreadable> DiscReader::takeUnreadable()
{
    std::lock_guard lock(unreadableMutex_);
    return std::exchange(untold_, {});
}

std::optional<std::int64_t> DiscReader::takeReadFaster()
{
    std::lock_guard lock(unreadableMutex_);
    return std::exchange(readFaster_, std::nullopt);
}

void DiscReader::read(const SampleRing::Job& job)
{
    int count = std::min(job.count, SampleRing::sectorsPerJob);
    bool preEmphasis = false;
    if (job.toc && !job.toc->tracks.empty()) {
        // Within one track, so that what is done to a track's frames on the
        // way is done to the whole read.
        const TocTrack& track = job.toc->tracks[job.toc->trackAt(job.sector)];
        preEmphasis = track.preEmphasis && deemphasis_;
        // With a track of 50 sectors from 1000, a job at 1040 reads at most 10; the next job goes
        // on in the next track.
        count = static_cast<int>(std::clamp<std::int64_t>(track.start + track.length - job.sector, 1, count));
    }
    const auto samples = std::span(samples_).first(static_cast<std::size_t>(count) * cd::samplesPerSector * 2);
    // The sectors are read straight into the samples: 16-bit little-endian.
    const ReadResult result = source_.read(job.sector, count, std::as_writable_bytes(samples));
    if (result.noDisc) {
        // Even a read without a disc is delivered, since the ring gives out no job while one is in
        // flight.
        ring_.deliver(job, {}, true);
        return;
    }
    if constexpr (std::endian::native != std::endian::little) {
        for (std::int16_t& sample : samples) {
            const auto bits = static_cast<std::uint16_t>(sample);
            sample = static_cast<std::int16_t>(static_cast<std::uint16_t>((bits >> 8) | (bits << 8)));
        }
    }
    if (preEmphasis) {
        // The filter carries on only from the sector right after the last one filtered, in the
        // same generation.
        if (job.generation != filteredGeneration_ || job.sector != filteredUpTo_) filter_.reset();
        filter_.process(samples);
        filteredGeneration_ = job.generation;
        filteredUpTo_ = job.sector + count;
    }
    // The ring refuses a read that a clear, a new start or a nearer end has overtaken; what went
    // wrong in it is then not told.
    if (!ring_.deliver(job, samples, false)) return;
    if (!result.unreadable.empty()) keepUnreadable(job, result);
    if (result.readFaster) {
        std::lock_guard lock(unreadableMutex_);
        readFaster_ = result.readFaster;
    }
}

} // namespace spindl
