#include "drive/audio/Deemphasis.h"

#include <algorithm>
#include <cmath>

namespace spindl {
namespace {

// y[n] = gain * (x[n] - zero * x[n-1]) + pole * y[n-1].
//
// A bilinear transform of the analog shelf, plain or prewarped at its
// corners, strays by 1 dB or more near 20 kHz, where the analog curve keeps
// falling and the digital one must flatten out towards Nyquist. These three
// values were fitted instead, minimising the largest deviation in dB from the
// analog curve between 100 Hz and 20 kHz at 44.1 kHz: it stays within
// 0.072 dB (the gain at 0 Hz is -0.07 dB).
constexpr double gain = 0.4603154162677002;
constexpr double zero = 0.18656193631142398;
constexpr double pole = 0.6224526022002104;

} // namespace

void Deemphasis::process(std::span<std::int16_t> samples)
{
    for (std::int16_t& sample : samples) {
        State& state = channels_[next_];
        next_ = 1 - next_;
        const double input = sample;
        const double output = gain * (input - zero * state.input) + pole * state.output;
        state.input = input;
        state.output = output;
        sample = static_cast<std::int16_t>(std::lround(std::clamp(output, -32768.0, 32767.0)));
    }
}

void Deemphasis::reset()
{
    channels_ = {};
    next_ = 0;
}

} // namespace spindl
