#pragma once

// Records a PulseAudio source (a null sink's monitor) as the test discs'
// pattern: every frame kept, and where the sound stands, for tests that wait
// on what was heard. Needs libpulse-simple.

#include "tests/support/DiscPattern.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spindl::test {

// Records a source in 10 ms chunks on a thread of its own.
class MonitorRecorder {
public:
    ~MonitorRecorder() { stop(); }

    bool start(const char* source)
    {
        const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(cd::sampleRate), 2};
        pa_buffer_attr attr;
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = chunkFrames * 4;
        int error = 0;
        simple_ = pa_simple_new(nullptr, "spindl-tests", PA_STREAM_RECORD, source, "capture", &format, nullptr, &attr,
                                &error);
        if (simple_ == nullptr) {
            error_ = pa_strerror(error);
            return false;
        }
        thread_ = std::thread([this] { record(); });
        return true;
    }

    void stop()
    {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (simple_ != nullptr) pa_simple_free(simple_);
        simple_ = nullptr;
    }

    // Waits for the next chunk after `seen` (and counts it in), up to `deadline`.
    bool waitForMore(std::uint64_t& seen, std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        if (!more_.wait_until(lock, deadline, [&] { return chunks_ > seen || failed_; }) || failed_) return false;
        seen = chunks_;
        return true;
    }

    struct State {
        std::int64_t frames = 0;       // frames recorded
        std::int64_t last = 0;         // the last sample that was not silence
        std::int64_t silenceAfter = 0; // frames of silence after it
        std::int64_t latency = 0;      // frames the server held back from the last chunk
    };

    State state() const
    {
        std::lock_guard lock(mutex_);
        return state_;
    }

    // Every frame recorded (interleaved left, right).
    std::vector<std::int16_t> capture() const
    {
        std::lock_guard lock(mutex_);
        return capture_;
    }

    // The frames heard (interleaved left, right), silence left out.
    std::vector<std::int16_t> sound() const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::int16_t> heard;
        for (std::size_t i = 0; i + 1 < capture_.size(); i += 2) {
            if (patternSample(capture_[i], capture_[i + 1]) != 0)
                heard.insert(heard.end(), {capture_[i], capture_[i + 1]});
        }
        return heard;
    }

    const std::string& error() const { return error_; }

private:
    static constexpr std::uint32_t chunkFrames = 441;

    void record()
    {
        std::vector<std::int16_t> chunk(chunkFrames * 2);
        while (!stopping_) {
            int error = 0;
            const bool read = pa_simple_read(simple_, chunk.data(), chunk.size() * 2, &error) >= 0;
            const pa_usec_t latency = read ? pa_simple_get_latency(simple_, &error) : 0;
            std::lock_guard lock(mutex_);
            if (!read) {
                failed_ = true;
                more_.notify_all();
                return;
            }
            capture_.insert(capture_.end(), chunk.begin(), chunk.end());
            for (std::size_t i = 0; i < chunkFrames; ++i) {
                const std::int64_t sample = patternSample(chunk[2 * i], chunk[2 * i + 1]);
                if (sample != 0) {
                    state_.last = sample;
                    state_.silenceAfter = 0;
                } else {
                    ++state_.silenceAfter;
                }
            }
            state_.frames += chunkFrames;
            state_.latency = static_cast<std::int64_t>(latency * cd::sampleRate / 1'000'000);
            ++chunks_;
            more_.notify_all();
        }
    }

    pa_simple* simple_ = nullptr;
    std::string error_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable more_;
    std::uint64_t chunks_ = 0;
    bool failed_ = false;
    State state_;
    std::vector<std::int16_t> capture_;
};

} // namespace spindl::test
