#pragma once

// Reading a capture of pattern discs back as the stretches of the disc that
// were heard.

#include "tests/support/DiscPattern.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace spindl::test {

// A stretch of the disc as heard: the samples [first, first + count).
struct Stretch {
    std::int64_t first;
    std::int64_t count;
    friend bool operator==(const Stretch&, const Stretch&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Stretch& s)
    {
        return out << "[" << s.first << " +" << s.count << "]";
    }
};

// The capture (interleaved left, right) as runs of consecutive disc samples.
inline std::vector<Stretch> stretchesOf(const std::vector<std::int16_t>& samples)
{
    std::vector<Stretch> runs;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const std::int64_t s = patternSample(samples[i], samples[i + 1]);
        if (!runs.empty() && runs.back().first + runs.back().count == s) {
            ++runs.back().count;
        } else {
            runs.push_back({s, 1});
        }
    }
    return runs;
}

// A stretch heard without a break, and the capture's frame it began at.
struct Passage {
    Stretch heard;
    std::int64_t at;
    friend bool operator==(const Passage&, const Passage&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Passage& p) { return out << p.heard << " at " << p.at; }
};

// A whole capture (interleaved left, right; silence kept) as passages: a new
// one begins after silence and where the disc samples jump. Disc sample 0
// sounds as silence, so it never begins a passage.
inline std::vector<Passage> passagesOf(const std::vector<std::int16_t>& samples)
{
    std::vector<Passage> passages;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const std::int64_t s = patternSample(samples[i], samples[i + 1]);
        const auto frame = static_cast<std::int64_t>(i / 2);
        if (s == 0) continue;
        if (!passages.empty()) {
            Passage& last = passages.back();
            if (last.at + last.heard.count == frame && last.heard.first + last.heard.count == s) {
                ++last.heard.count;
                continue;
            }
        }
        passages.push_back({{s, 1}, frame});
    }
    return passages;
}

} // namespace spindl::test
