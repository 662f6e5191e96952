#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace spindl {

// Undoes a CD's pre-emphasis: the 50/15 µs shelf, which cuts the treble by
// up to 10 dB as H(f) = (1 + j2πf·15µs) / (1 + j2πf·50µs), on 44.1 kHz
// interleaved stereo. A first-order IIR filter per channel; its state runs
// on from one call to the next, so a stretch may come in pieces. Call
// reset() where the sound jumps (a seek, another track).
class Deemphasis {
public:
    // Filters `samples` (left, right, left, ...) in place.
    void process(std::span<std::int16_t> samples);
    void reset();

private:
    struct State {
        double input = 0;  // the previous input sample
        double output = 0; // the previous output sample
    };
    std::array<State, 2> channels_{};
    std::size_t next_ = 0; // the channel of the next sample: a call may end within a frame
};

} // namespace spindl
