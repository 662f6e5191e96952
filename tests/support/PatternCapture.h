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

} // namespace spindl::test
