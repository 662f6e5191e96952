#include "drive/mechanism/DiscReader.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace spindl {

DiscReader::DiscReader(DiscSource& source, SampleRing& ring, bool threaded, bool deemphasis)
    : source_(source), ring_(ring),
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
        ring_.shutdown();
        thread_.join();
    }
}

FrameSupplier::Supplied DiscReader::supply(std::span<std::int16_t> out)
{
    readInline();
    return ring_.supply(out);
}

FrameSupplier::Supplied DiscReader::skip(std::size_t frames)
{
    readInline();
    return ring_.skip(frames);
}

void DiscReader::readInline()
{
    if (thread_.joinable()) return;
    while (const auto job = ring_.takeJob()) read(*job);
}

void DiscReader::noteFailure(const SampleRing::Job& job)
{
    std::lock_guard lock(failureMutex_);
    if (failedStretch_ == job.generation) return;
    failedStretch_ = job.generation;
    failure_ = job.sector;
}

std::optional<std::int64_t> DiscReader::takeReadFailure()
{
    std::lock_guard lock(failureMutex_);
    return std::exchange(failure_, std::nullopt);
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
        count = static_cast<int>(std::clamp<std::int64_t>(track.start + track.length - job.sector, 1, count));
    }
    const auto samples = std::span(samples_).first(static_cast<std::size_t>(count) * cd::samplesPerSector * 2);
    // The sectors are read straight into the samples: 16-bit little-endian.
    const ReadStatus status = source_.read(job.sector, count, std::as_writable_bytes(samples));
    if (status == ReadStatus::noDisc) {
        ring_.deliver(job, {}, true);
        return;
    }
    if (status == ReadStatus::failed) noteFailure(job);
    if constexpr (std::endian::native != std::endian::little) {
        for (std::int16_t& sample : samples) {
            const auto bits = static_cast<std::uint16_t>(sample);
            sample = static_cast<std::int16_t>(static_cast<std::uint16_t>((bits >> 8) | (bits << 8)));
        }
    }
    if (preEmphasis) {
        if (job.generation != filteredGeneration_ || job.sector != filteredUpTo_) filter_.reset();
        filter_.process(samples);
        filteredGeneration_ = job.generation;
        filteredUpTo_ = job.sector + count;
    }
    ring_.deliver(job, samples, false);
}

} // namespace spindl
