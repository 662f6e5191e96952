/*
 * Reads the built-in disc images by sector and checks their tables of contents, their bytes and
 * how they sound. Raw reads go through one helper that expects every sector to be delivered, and a
 * second helper builds on it to split the bytes into left and right samples. The sound tests
 * measure those samples: loudness over time for the beeps, peaks and steps for clicks, correlation
 * between tracks, and the strongest pitch. The last test reads past the disc's edges, where
 * silence and a failure report are expected.
 */
#include "drive/disc/BuiltInDisc.h"
#include "tests/support/ReadResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace spindl {
namespace {

// Positions and lengths on a disc count sectors, so times in seconds are multiplied by this: 8 s
// is 600 sectors at the CD's 75 a second.
constexpr std::int64_t sectorsPerSecond = cd::framesPerSecond;

struct Samples {
    std::vector<std::int16_t> left, right;
};

// Only for ranges that lie wholly on the disc, as anything but a full read is reported as a
// failure. The bytes are returned even then, so the calling test goes on.
std::vector<std::byte> readBytes(DiscImage& image, std::int64_t first, int count)
{
    std::vector<std::byte> bytes(static_cast<std::size_t>(count) * cd::bytesPerSector);
    EXPECT_EQ(image.read(first, count, bytes), test::allRead) << "sectors " << first << " +" << count;
    return bytes;
}

Samples readSamples(DiscImage& image, std::int64_t first, int count)
{
    const auto bytes = readBytes(image, first, count);
    Samples s;
    // Four bytes make one stereo sample: left low, left high, right low, right high. The bytes 34
    // 12 (hex) become 0x1234, and the cast to 16 bits restores the sign, so FF FF becomes -1.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        auto value = [&](std::size_t i) {
            return static_cast<std::int16_t>(std::to_integer<int>(bytes[i]) | std::to_integer<int>(bytes[i + 1]) << 8);
        };
        s.left.push_back(value(at));
        s.right.push_back(value(at + 2));
    }
    return s;
}

std::vector<std::unique_ptr<DiscImage>> images()
{
    return builtInImages();
}

TEST(BuiltInDisc, TablesOfContentsAreTheVirtualDrivesDiscs)
{
    const auto discs = builtInDiscs();
    const auto built = images();
    ASSERT_EQ(built.size(), discs.size());
    for (std::size_t d = 0; d < discs.size(); ++d) {
        // Both lists hold pointers or optionals that the next lines dereference, so an empty entry
        // has to end the test here.
        ASSERT_TRUE(discs[d] && built[d]);
        EXPECT_EQ(built[d]->toc(), *discs[d]) << "disc " << d + 1;
        EXPECT_EQ(built[d]->name(), "built-in disc " + std::to_string(d + 1));
    }
}

TEST(BuiltInDisc, TablesOfContentsAreReadAsTheVirtualDriveReadsThem)
{
    DiscToc hundred;
    // One-second tracks laid end to end, with the third field false for every second one. Track
    // index 1 goes in as {75, 75, false} and is expected back as true, and the hundredth track is
    // dropped, which puts the lead-out at 99 * 75 = 7425.
    for (int i = 0; i < 100; ++i) hundred.tracks.push_back({i * 75, 75, i % 2 == 0});
    BuiltInDisc image(hundred, 1);
    ASSERT_EQ(image.toc().tracks.size(), 99u);
    EXPECT_EQ(image.toc().tracks[1], (TocTrack{75, 75, true})) << "every track plays music";
    EXPECT_EQ(image.toc().leadOut(), 99 * 75);

    // The first track ends at sector 75 but the second starts at 80. A table with such a gap is
    // expected to count as no tracks at all, like the empty one.
    const DiscToc broken{{{0, 75, true}, {80, 75, true}}};
    for (const DiscToc& none : {DiscToc{}, broken}) {
        BuiltInDisc image(none, 1);
        EXPECT_TRUE(image.toc().tracks.empty());
        std::vector<std::byte> out(cd::bytesPerSector, std::byte{1});
        EXPECT_EQ(image.read(0, 1, out), test::silentAt(0, 1));
    }
}

// A sector reads the same alone, inside a longer read, in any order and from
// another image of the same disc.
TEST(BuiltInDisc, ASectorAlwaysReadsTheSame)
{
    auto built = images();
    DiscImage& image = *built[1];
    const std::int64_t trackTwo = image.toc().tracks[1].start;
    const std::int64_t first = trackTwo - 40; // across a track boundary
    constexpr int count = 80;
    const auto run = readBytes(image, first, count);

    auto sector = [&](const std::vector<std::byte>& bytes, int i) {
        return std::vector<std::byte>(bytes.begin() + i * cd::bytesPerSector,
                                      bytes.begin() + (i + 1) * cd::bytesPerSector);
    };
    // Going backwards, each sector is read after the one that follows it, so a result that
    // depended on the previous read would differ from the run.
    for (int i = count - 1; i >= 0; --i) {
        ASSERT_EQ(readBytes(image, first + i, 1), sector(run, i)) << "sector " << first + i << " alone";
    }
    std::vector<std::byte> chunked;
    // Seven does not divide 80, so the last part has only 3 sectors, from 77 to 79.
    for (int at = 0; at < count; at += 7) {
        const auto part = readBytes(image, first + at, std::min(7, count - at));
        chunked.insert(chunked.end(), part.begin(), part.end());
    }
    EXPECT_EQ(chunked, run);
    // A newly built set of images, so nothing kept by the first image can help. The temporary list
    // lives until the end of the whole expression, which keeps the reference valid during the
    // read.
    EXPECT_EQ(readBytes(*images()[1], first, count), run);
}

// At the start of each track: one long beep for each ten of its number, one
// short beep for each unit, then a pause before the music.
TEST(BuiltInDisc, BeepsTellTheTrackNumber)
{
    // Ninety-nine tracks reach the highest number, and nine seconds each leave room for the
    // 8-second read below.
    const auto disc = tocOfLengths(std::vector<std::string_view>(99, "0:09"));
    ASSERT_TRUE(disc);
    BuiltInDisc image(*disc, 1);
    for (const int number : {1, 2, 9, 10, 11, 14, 57, 99}) {
        const auto& track = image.toc().tracks[static_cast<std::size_t>(number - 1)];
        const auto s = readSamples(image, track.start, 8 * sectorsPerSecond);
        // Loud stretches, measured in milliseconds, up to the first pause of 400 ms.
        constexpr std::size_t millisecond = cd::sampleRate / 1000;
        std::vector<int> beeps;
        // Lengths of the current loud and quiet stretch in milliseconds. A beep is stored only
        // when the next one begins, so `on` keeps its length through the gap, and the last beep is
        // stored after the loop.
        int on = 0, off = 0;
        for (std::size_t at = 0; at + millisecond <= s.left.size() && off < 400; at += millisecond) {
            // The comparison takes ints, so the absolute value of -32768 does not overflow.
            const auto loudest = std::abs(*std::max_element(s.left.begin() + static_cast<long>(at),
                                                            s.left.begin() + static_cast<long>(at + millisecond),
                                                            [](int a, int b) { return std::abs(a) < std::abs(b); }));
            if (loudest > 1000) {
                if (off > 0 && on > 0) beeps.push_back(on), on = 0;
                ++on, off = 0;
            } else {
                ++off;
            }
        }
        if (on > 0) beeps.push_back(on);
        std::vector<int> expected;
        // Track 57 expects five long beeps followed by seven short ones; track 10 expects a single
        // long one.
        for (int i = 0; i < number / 10; ++i) expected.push_back(1); // long
        for (int i = 0; i < number % 10; ++i) expected.push_back(0); // short
        std::vector<int> heard;
        // Anything over 170 ms counts as long, so exact beep lengths are not fixed by this test.
        for (const int length : beeps) heard.push_back(length > 170 ? 1 : 0);
        EXPECT_EQ(heard, expected) << "track " << number;
        // Shows that the loop ended at a real pause and not because the samples ran out.
        EXPECT_GE(off, 400) << "track " << number << ": a pause after the beeps";
    }
}

// Over stretches of every built-in track, each running across the boundary
// into the next track: no sample near full scale, no click, and tracks that
// meet in silence.
TEST(BuiltInDisc, LevelsStayInRangeWithoutClicks)
{
    // The steepest tone (a third harmonic above 3 kHz) moves about 2600 a
    // sample; a note cut off or a phase that jumps moves more.
    constexpr int largestStep = 3500;
    // Half of the 16-bit range's 32768.
    constexpr int halfScale = 16384;
    for (auto& image : images()) {
        const auto& tracks = image->toc().tracks;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const auto& track = tracks[t];
            const std::int64_t middle = track.start + track.length / 2;
            // The first ten seconds with the beeps, two seconds from the middle and, where another
            // track follows, three seconds on either side of its start.
            std::vector<std::pair<std::int64_t, std::int64_t>> stretches = {{track.start, 10 * sectorsPerSecond},
                                                                            {middle, 2 * sectorsPerSecond}};
            if (t + 1 < tracks.size())
                stretches.push_back({tracks[t + 1].start - 3 * sectorsPerSecond, 6 * sectorsPerSecond});
            for (const auto& [first, count] : stretches) {
                const auto s = readSamples(*image, first, static_cast<int>(count));
                for (const auto* channel : {&s.left, &s.right}) {
                    int peak = 0, step = 0;
                    for (std::size_t i = 0; i < channel->size(); ++i) {
                        peak = std::max(peak, std::abs(int{(*channel)[i]}));
                        // The subtraction is done in int, so even a jump from -32768 to 32767 is
                        // measured in full.
                        if (i > 0) step = std::max(step, std::abs((*channel)[i] - (*channel)[i - 1]));
                    }
                    const auto where =
                        image->name() + " track " + std::to_string(t + 1) + " at sector " + std::to_string(first);
                    EXPECT_LT(peak, halfScale) << where;
                    EXPECT_LE(step, largestStep) << where;
                }
            }
            if (t + 1 < tracks.size()) {
                // The last sector of this track and the first of the next. The two indexes checked
                // are the last sample before the boundary and the first one after it.
                const auto s = readSamples(*image, tracks[t + 1].start - 1, 2);
                for (const std::size_t i : {std::size_t{cd::samplesPerSector} - 1, std::size_t{cd::samplesPerSector}}) {
                    EXPECT_LE(std::abs(s.left[i]), 64) << "boundary before track " << t + 2;
                    EXPECT_LE(std::abs(s.right[i]), 64) << "boundary before track " << t + 2;
                }
            }
        }
    }
}

// The root of the mean square, a measure of loudness that ignores sign. The samples must not be
// empty, since the sum is divided by their number.
double rms(const std::vector<std::int16_t>& v)
{
    double sum = 0;
    for (const auto x : v) sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(v.size()));
}

// Every track plays music in both channels at a fair level, and no two
// tracks of the built-in set sound alike: the same stretch of any two is
// hardly correlated.
TEST(BuiltInDisc, TracksAreAudibleAndDifferFromEachOther)
{
    std::vector<std::pair<std::string, Samples>> music;
    for (auto& image : images()) {
        for (std::size_t t = 0; t < image->toc().tracks.size(); ++t) {
            // Eight seconds in, the beeps and their pause are over, as the beep test finds both
            // within that time. Tracks are therefore compared by their music, not by beeps that
            // tracks with the same number would share.
            const auto s =
                readSamples(*image, image->toc().tracks[t].start + 8 * sectorsPerSecond, 4 * sectorsPerSecond);
            const auto name = image->name() + " track " + std::to_string(t + 1);
            EXPECT_GT(rms(s.left), 1000) << name;
            EXPECT_GT(rms(s.right), 1000) << name;
            music.emplace_back(name, s);
        }
    }
    for (std::size_t a = 0; a < music.size(); ++a) {
        // Starting behind `a` compares each pair once and no track with itself.
        for (std::size_t b = a + 1; b < music.size(); ++b) {
            const auto& x = music[a].second.left;
            const auto& y = music[b].second.left;
            double xy = 0;
            for (std::size_t i = 0; i < x.size(); ++i) xy += static_cast<double>(x[i]) * y[i];
            // Dividing by both levels and the length removes loudness from the result: 1 means the
            // same shape, 0 unrelated, -1 the same shape inverted, hence the absolute value below.
            // The stretches are equally long, so one size serves both.
            const double correlation = xy / (rms(x) * rms(y) * static_cast<double>(x.size()));
            EXPECT_LT(std::abs(correlation), 0.5) << music[a].first << " and " << music[b].first;
        }
    }
}

// The strongest MIDI note in a stretch of samples (Goertzel's filter on each
// note from C2 to C7).
int strongestNote(const std::int16_t* samples, std::size_t count)
{
    int best = 0;
    // Below any real energy, so the first note is always taken; complete silence therefore yields
    // note 36.
    double bestEnergy = -1;
    for (int note = 36; note <= 96; ++note) {
        // Note 69 is A at 440 Hz and twelve notes make an octave, so note 57 gives 220 Hz.
        const double hertz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        const double k = 2 * std::cos(2 * M_PI * hertz / cd::sampleRate);
        double s1 = 0, s2 = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // A Hann window fades the stretch in and out. Without it the cut edges would spread a
            // tone's energy over neighbouring notes.
            const double window = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(count));
            const double s = samples[i] * window + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // The squared strength at this frequency, independent of the tone's phase, so it does not
        // matter where in its cycle the stretch begins.
        const double energy = s1 * s1 + s2 * s2 - k * s1 * s2;
        if (energy > bestEnergy) bestEnergy = energy, best = note;
    }
    return best;
}

// A melody, not a steady tone: over ten seconds of a track the strongest
// note changes among many pitches, so a seek within the track is heard.
TEST(BuiltInDisc, TheMusicMoves)
{
    auto built = images();
    for (const std::size_t track : {0u, 5u}) {
        const auto s =
            readSamples(*built[2], built[2]->toc().tracks[track].start + 5 * sectorsPerSecond, 10 * sectorsPerSecond);
        // A twentieth of a second, 2205 samples at 44100 Hz, which divides the ten seconds into
        // 200 windows.
        constexpr std::size_t window = cd::sampleRate / 20;
        std::set<int> notes;
        for (std::size_t at = 0; at + window <= s.left.size(); at += window) {
            notes.insert(strongestNote(&s.left[at], window));
        }
        EXPECT_GE(notes.size(), 6u) << "track " << track + 1;
    }
}

TEST(BuiltInDisc, ReadsOutsideTheDiscGiveSilenceAndFail)
{
    auto built = images();
    DiscImage& image = *built[0];
    const std::int64_t leadOut = image.toc().leadOut();
    // What a sector of the caller's space holds after the read: the mark put there before, zero
    // bytes, or the same bytes as a read of that sector alone.
    enum Written { untouched, silence, sound };
    struct Case {
        std::int64_t first;
        int count;
        std::size_t sectorsOfSpace;
        ReadResult result;
        std::vector<Written> written; // each sector of space
    };
    // The result names the first sector that failed and how many did. Reading 2 sectors from -1
    // fails for -1 alone and still delivers sector 0; reading 3 from 100 into space for 2 delivers
    // 100 and 101 and reports 102.
    const Case cases[] = {
        {0, 0, 1, test::allRead, {untouched}},
        {-1, 2, 2, test::silentAt(-1, 1), {silence, sound}}, // before the disc
        {leadOut - 1, 2, 2, test::silentAt(leadOut, 1), {sound, silence}},
        {leadOut + 5, 1, 1, test::silentAt(leadOut + 5, 1), {silence}},
        {100, 3, 2, test::silentAt(102, 1), {sound, sound}}, // `out` too short: the whole sectors that fit
        {100, -1, 1, test::allRead, {untouched}},            // nothing asked, nothing read
    };
    constexpr std::byte mark{0x55};
    for (const auto& c : cases) {
        // Three bytes more than whole sectors, so a read that filled the space to its end instead
        // of stopping at a sector would change the last byte.
        std::vector<std::byte> out(c.sectorsOfSpace * cd::bytesPerSector + 3, mark);
        EXPECT_EQ(image.read(c.first, c.count, out), c.result) << c.first << " +" << c.count;
        for (std::size_t i = 0; i < c.sectorsOfSpace; ++i) {
            const auto begin = out.begin() + static_cast<long>(i * cd::bytesPerSector);
            const std::vector<std::byte> got(begin, begin + cd::bytesPerSector);
            std::vector<std::byte> expected(cd::bytesPerSector, c.written[i] == untouched ? mark : std::byte{0});
            // Fetched only for sectors expected to hold sound, because the helper itself fails on
            // a sector outside the disc.
            if (c.written[i] == sound) expected = readBytes(image, c.first + static_cast<std::int64_t>(i), 1);
            EXPECT_EQ(got, expected) << c.first << " +" << c.count << " sector " << i;
        }
        EXPECT_EQ(out.back(), mark) << "wrote past the sectors";
    }
}

} // namespace
} // namespace spindl
