#include "drive/audio/Deemphasis.h"
#include "drive/mechanism/DiscReader.h"
#include "drive/mechanism/SampleRing.h"
#include "tests/support/DiscPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace spindl {
namespace {

constexpr double rate = 44100;

// The analog de-emphasis curve, in dB.
double idealDb(double hertz)
{
    const std::complex<double> jw(0, 2 * std::numbers::pi * hertz);
    return 20 * std::log10(std::abs((1.0 + jw * 15e-6) / (1.0 + jw * 50e-6)));
}

// Stereo: a sine of `amplitude` at `hertz` on the left, silence on the right.
std::vector<std::int16_t> sineOnTheLeft(double hertz, double amplitude, int frames)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
    for (int n = 0; n < frames; ++n)
        samples[static_cast<std::size_t>(n) * 2] =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * n / rate)));
    return samples;
}

// The amplitude of the component at `hertz` in the left channel from frame
// `from` on: a least-squares fit of a sine and a cosine.
double amplitudeOnTheLeft(const std::vector<std::int16_t>& samples, double hertz, int from)
{
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (std::size_t i = static_cast<std::size_t>(from) * 2; i < samples.size(); i += 2) {
        const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i / 2) / rate;
        const double s = std::sin(phase), c = std::cos(phase), y = samples[i];
        ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return std::hypot(a, b);
}

TEST(Deemphasis, FollowsTheAnalogCurveWithinATenthOfADecibelFrom100HzTo20kHz)
{
    const double frequencies[] = {100,  200,   500,   1000,  2000,  3183,  4000,  6000,
                                  8000, 10610, 12000, 14000, 16000, 18000, 19000, 20000};
    constexpr double amplitude = 20000;
    for (const double hertz : frequencies) {
        SCOPED_TRACE(hertz);
        auto samples = sineOnTheLeft(hertz, amplitude, 44100);
        Deemphasis filter;
        filter.process(samples);
        const double measuredDb = 20 * std::log10(amplitudeOnTheLeft(samples, hertz, 4410) / amplitude);
        EXPECT_NEAR(measuredDb, idealDb(hertz), 0.1);
        // The right channel's silence stays silent: the channels do not mix.
        for (std::size_t i = 1; i < samples.size(); i += 2) ASSERT_EQ(samples[i], 0);
    }
}

TEST(Deemphasis, RunsOnAcrossCallsAndStartsAfreshAfterAReset)
{
    const auto input = sineOnTheLeft(5000, 30000, 3000);
    auto whole = input;
    Deemphasis once;
    once.process(whole);

    // The same sound in pieces of odd sizes, one stereo frame split too.
    auto pieces = input;
    Deemphasis piecewise;
    const std::size_t cuts[] = {0, 1, 589, 1176, 3001, pieces.size()};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i)
        piecewise.process(std::span(pieces).subspan(cuts[i], cuts[i + 1] - cuts[i]));
    EXPECT_EQ(pieces, whole);

    // After a reset the filter forgets the sound before: as a fresh one.
    auto again = input;
    piecewise.reset();
    piecewise.process(again);
    EXPECT_EQ(again, whole);
}

// A disc source of the test pattern, a tone loud enough to be changed by
// the filter in every sample.
class PatternSource final : public DiscSource {
public:
    explicit PatternSource(DiscToc toc) : toc_(std::move(toc)) {}
    TrayState tray() override { return TrayState::loaded; }
    const DiscToc* toc() override { return &toc_; }
    ReadResult read(std::int64_t first, int count, std::span<std::byte> out) override
    {
        test::fillPattern(first, count, out);
        return {};
    }
    bool openTray() override { return false; }
    bool closeTray() override { return false; }

private:
    DiscToc toc_;
};

// The whole disc as the ring supplies it, read inline.
std::vector<std::int16_t> playedThroughTheReader(const DiscToc& toc, bool deemphasis)
{
    PatternSource source(toc);
    SampleRing ring;
    DiscReader reader(source, ring, false, deemphasis);
    InlineReading supplier(ring, reader);
    ring.start(0, toc.leadOut() * cd::samplesPerSector, std::make_shared<DiscToc>(toc));
    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> buffer(2 * 1000);
    for (int calls = 0; calls < 1000; ++calls) {
        const auto supplied = supplier.supply(buffer);
        heard.insert(heard.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(supplied.frames * 2));
        if (supplied.endOfPlay) break;
    }
    return heard;
}

TEST(Deemphasis, FiltersOnlyThePreEmphasisedTracksAndCanBeTurnedOff)
{
    DiscToc toc;
    toc.tracks = {{0, 20, true, false}, {20, 30, true, true}, {50, 10, true, false}};
    const std::size_t perSector = cd::samplesPerSector * 2;
    std::vector<std::int16_t> pattern(60 * perSector);
    test::fillPattern(0, 60, std::as_writable_bytes(std::span(pattern)));
    // Track 2 as a fresh filter hears it from its first sample on.
    std::vector<std::int16_t> expected = pattern;
    Deemphasis filter;
    filter.process(std::span(expected).subspan(20 * perSector, 30 * perSector));

    EXPECT_EQ(playedThroughTheReader(toc, true), expected);
    EXPECT_EQ(playedThroughTheReader(toc, false), pattern);
}

} // namespace
} // namespace spindl
