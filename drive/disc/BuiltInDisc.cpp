#include "drive/disc/BuiltInDisc.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace spindl {

namespace {

constexpr std::int64_t samplesIn(int milliseconds)
{
    return std::int64_t{milliseconds} * cd::sampleRate / 1000;
}

// --- the number beeps --------------------------------------------------------

constexpr std::int64_t longBeepPeriod = samplesIn(400);
constexpr std::int64_t longBeepOn = samplesIn(250);
constexpr std::int64_t shortBeepPeriod = samplesIn(250);
constexpr std::int64_t shortBeepOn = samplesIn(90);
constexpr std::int64_t pauseAfterBeeps = samplesIn(600);

// --- shaping -----------------------------------------------------------------

constexpr float pluckAttack = 1.0f / static_cast<float>(samplesIn(5));
constexpr float beepRamp = 1.0f / static_cast<float>(samplesIn(5));
constexpr std::int64_t fadeOutLength = samplesIn(1500);

// One sound over a stretch of the track: a pitch with up to three harmonics
// under an envelope that starts and ends at zero. A step of 0 is silence.
struct Tone {
    enum class Envelope { pluck, beep };

    std::int64_t start = 0;  // first sample, counted from the track's start
    std::int64_t length = 1; // samples
    std::uint32_t step = 0;  // phase step a sample; 2^32 is one cycle
    float left = 0, right = 0;
    std::array<float, 3> harmonics{};
    Envelope envelope = Envelope::pluck;

    std::int64_t end() const { return start + length; }
};

Tone silence(std::int64_t start, std::int64_t length)
{
    return Tone{start, length};
}

// sin(2 pi phase / 2^32), to about 0.1 %: a parabola with one correction term.
float sine(std::uint32_t phase)
{
    const float x = static_cast<float>(static_cast<std::int32_t>(phase)) * (1.0f / 2147483648.0f);
    const float y = 4.0f * x * (1.0f - std::fabs(x));
    return y * (0.775f + 0.225f * std::fabs(y));
}

// Adds `tone` to the samples [from, to) of a sector whose first sample lies
// `sectorStart` samples into the track.
void addTone(const Tone& tone, std::int64_t sectorStart, int from, int to, float* left, float* right)
{
    const float length = static_cast<float>(tone.length);
    const auto [h1, h2, h3] = tone.harmonics;
    for (int i = from; i < to; ++i) {
        const std::int64_t n = sectorStart + i - tone.start;
        const float at = static_cast<float>(n);
        float level = 0;
        if (tone.envelope == Tone::Envelope::pluck) {
            const float decay = 1.0f - at / length;
            level = std::min(1.0f, at * pluckAttack) * decay * decay;
        } else {
            level = std::min({1.0f, at * beepRamp, (length - at) * beepRamp});
        }
        // The phase wraps with the counter: exact, whatever sample comes first.
        const std::uint32_t phase = static_cast<std::uint32_t>(n) * tone.step;
        const float wave = h1 * sine(phase) + h2 * sine(2 * phase) + h3 * sine(3 * phase);
        left[i] += wave * level * tone.left;
        right[i] += wave * level * tone.right;
    }
}

// --- pitches -----------------------------------------------------------------

// The phase step of MIDI note `note` (69 is the A at 440 Hz).
std::uint32_t stepOf(int note)
{
    static constexpr double semitone[12] = {1.0,
                                            1.0594630943592953,
                                            1.1224620483093730,
                                            1.1892071150027210,
                                            1.2599210498948732,
                                            1.3348398541700344,
                                            1.4142135623730951,
                                            1.4983070768766815,
                                            1.5874010519681994,
                                            1.6817928305074290,
                                            1.7817974362806785,
                                            1.8877486253633868};
    const int fromA = note - 69 + 120; // kept positive for / and %
    const double hertz = std::ldexp(440.0 * semitone[fromA % 12], fromA / 12 - 10);
    return static_cast<std::uint32_t>(std::lround(hertz / cd::sampleRate * 4294967296.0));
}

constexpr std::array<int, 7> majorScale = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> minorScale = {0, 2, 3, 5, 7, 8, 10};

// A track's key: its tonic, its scale.
struct Key {
    int tonic = 60; // MIDI note
    const std::array<int, 7>* scale = &majorScale;

    // The MIDI note of scale degree `degree` (0 the tonic, 7 an octave up; not negative).
    int note(int degree) const { return tonic + 12 * (degree / 7) + (*scale)[static_cast<std::size_t>(degree % 7)]; }
};

// --- the tune ------------------------------------------------------------------

constexpr int eighthsPerBar = 8;
constexpr int barsPerPhrase = 4;
constexpr int eighthsPerPhrase = eighthsPerBar * barsPerPhrase;
constexpr int halfBarsPerPhrase = 2 * barsPerPhrase;
// A theme, its answer, the theme again and a second answer.
constexpr std::array<int, 4> phraseOrder = {0, 1, 0, 2};
constexpr std::array<float, 3> melodyHarmonics = {1.0f, 0.4f, 0.15f};
constexpr std::array<float, 3> bassHarmonics = {1.0f, 0.3f, 0.0f};
constexpr std::array<float, 3> beepHarmonics = {1.0f, 0.0f, 0.0f};

// The chords of each phrase, as the scale degrees of their roots.
// Major: I vi IV V | I IV V I | vi IV I V. Minor: i VI III VII | i iv VII i | VI VII i v.
constexpr std::array<std::array<int, barsPerPhrase>, 3> majorChords = {{{0, 5, 3, 4}, {0, 3, 4, 0}, {5, 3, 0, 4}}};
constexpr std::array<std::array<int, barsPerPhrase>, 3> minorChords = {{{0, 5, 2, 6}, {0, 3, 6, 0}, {5, 6, 0, 4}}};

// Rhythms of one bar in eighths; the cadences end a phrase on a long note.
constexpr std::array<std::array<int, 6>, 8> barRhythms = {{{2, 2, 2, 2},
                                                           {1, 1, 2, 2, 2},
                                                           {2, 1, 1, 2, 2},
                                                           {3, 1, 2, 2},
                                                           {2, 2, 1, 1, 2},
                                                           {1, 1, 1, 1, 2, 2},
                                                           {3, 1, 3, 1},
                                                           {2, 2, 4}}};
constexpr std::array<std::array<int, 6>, 4> cadenceRhythms = {{{2, 2, 4}, {4, 4}, {1, 1, 2, 4}, {3, 1, 4}}};

constexpr int lowestDegree = 0;
constexpr int highestDegree = 11;

// A small fixed generator (xorshift), so a tune depends on its seed alone.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u)
    {
        if (state_ == 0) state_ = 1;
    }
    int below(int n)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % static_cast<std::uint32_t>(n));
    }

private:
    std::uint32_t state_;
};

// The degree nearest `degree` (within the melody's range) whose distance
// from `chordRoot` is one of `intervals` (0, 2, 4: a chord tone; 0: its root).
int nearestInChord(int degree, int chordRoot, std::initializer_list<int> intervals)
{
    for (int distance = 0; distance <= 7; ++distance) {
        for (const int candidate : {degree - distance, degree + distance}) {
            if (candidate < lowestDegree || candidate > highestDegree) continue;
            const int interval = ((candidate - chordRoot) % 7 + 7) % 7;
            if (std::find(intervals.begin(), intervals.end(), interval) != intervals.end()) return candidate;
        }
    }
    return chordRoot;
}

struct Note {
    int start = 0;   // eighth within the phrase
    int eighths = 1; // length
    std::uint32_t step = 0;
};

struct Phrase {
    std::vector<Note> melody; // in order; the gaps are rests
    std::array<std::uint32_t, halfBarsPerPhrase> bass{};
};

Phrase makePhrase(const Key& key, const std::array<int, barsPerPhrase>& chords, Dice& dice)
{
    Phrase phrase;
    int degree = nearestInChord(4 + dice.below(3), chords[0], {0, 2, 4});
    for (int bar = 0; bar < barsPerPhrase; ++bar) {
        const int chord = chords[static_cast<std::size_t>(bar)];
        const bool cadence = bar == barsPerPhrase - 1;
        const auto& rhythm = cadence ? cadenceRhythms[static_cast<std::size_t>(dice.below(4))]
                                     : barRhythms[static_cast<std::size_t>(dice.below(8))];
        int at = 0;
        for (std::size_t i = 0; i < rhythm.size() && rhythm[i] > 0; ++i) {
            const int eighths = rhythm[i];
            const bool last = at + eighths == eighthsPerBar;
            if (cadence && last) {
                degree = nearestInChord(degree, chord, {0});
            } else if (at % 4 == 0) {
                degree = nearestInChord(degree + dice.below(5) - 2, chord, {0, 2, 4});
            } else {
                constexpr int moves[] = {-2, -1, -1, 1, 1, 2};
                degree = std::clamp(degree + moves[dice.below(6)], lowestDegree, highestDegree);
            }
            const bool rest = i > 0 && !cadence && dice.below(8) == 0;
            if (!rest) phrase.melody.push_back({bar * eighthsPerBar + at, eighths, stepOf(key.note(degree))});
            at += eighths;
        }
        // The bass: the chord's root, then its fifth, within a fifth of the
        // tonic an octave down.
        int root = key.note(chord) - 12;
        if (root > key.tonic - 6) root -= 12;
        phrase.bass[static_cast<std::size_t>(2 * bar)] = stepOf(root);
        phrase.bass[static_cast<std::size_t>(2 * bar + 1)] = stepOf(root + 7);
    }
    return phrase;
}

} // namespace

// A track's tune: its beeps, then its phrases over and over.
struct BuiltInDisc::Track {
    std::int64_t length = 0; // samples
    int tens = 0, units = 0;
    std::int64_t introLength = 0;  // samples of beeps and the pause after them
    std::int64_t eighthLength = 1; // samples
    std::array<Phrase, 3> phrases;

    Track(std::int64_t sectors, int number, int disc)
        : length(sectors * cd::samplesPerSector),
          tens(number / 10),
          units(number % 10),
          introLength(tens * longBeepPeriod + units * shortBeepPeriod + pauseAfterBeeps)
    {
        // Neighbouring tracks lie a fifth apart, alternate major and minor, and
        // differ in tempo (90 to 140 beats a minute).
        const auto index = static_cast<std::uint32_t>(number - 1);
        const auto d = static_cast<std::uint32_t>(disc);
        Key key;
        key.tonic = 55 + static_cast<int>((index * 7 + d * 5) % 12);
        const bool minor = (index + d) % 2 == 1;
        key.scale = minor ? &minorScale : &majorScale;
        const auto beatsPerMinute = 90 + (index * 4 + d * 3) % 11 * 5;
        eighthLength = cd::sampleRate * 30 / beatsPerMinute;
        Dice dice(d * 100 + index);
        const auto& chords = minor ? minorChords : majorChords;
        for (std::size_t i = 0; i < phrases.size(); ++i) phrases[i] = makePhrase(key, chords[i], dice);
    }

    const Phrase& phraseAt(std::int64_t index) const
    {
        return phrases[static_cast<std::size_t>(phraseOrder[static_cast<std::size_t>(index % 4)])];
    }

    // What each voice sounds at sample `t`: the tone that covers it, or a
    // stretch of silence.
    Tone beepAt(std::int64_t t) const
    {
        if (t >= introLength) return silence(introLength, length);
        const std::int64_t longBeeps = tens * longBeepPeriod;
        const bool isLong = t < longBeeps;
        const std::int64_t period = isLong ? longBeepPeriod : shortBeepPeriod;
        const std::int64_t on = isLong ? longBeepOn : shortBeepOn;
        const std::int64_t from = isLong ? 0 : longBeeps;
        const std::int64_t beeps = isLong ? tens : units;
        const std::int64_t beep = (t - from) / period;
        const std::int64_t start = from + beep * period;
        if (beep >= beeps) return silence(from + beeps * period, pauseAfterBeeps);
        if (t >= start + on) return silence(start + on, period - on);
        return Tone{start, on, stepOf(isLong ? 69 : 81), 0.25f, 0.25f, beepHarmonics, Tone::Envelope::beep};
    }

    Tone melodyAt(std::int64_t t) const
    {
        if (t < introLength) return silence(0, introLength);
        const std::int64_t eighth = (t - introLength) / eighthLength;
        const std::int64_t phraseIndex = eighth / eighthsPerPhrase;
        const int within = static_cast<int>(eighth % eighthsPerPhrase);
        const Phrase& phrase = phraseAt(phraseIndex);
        const auto note = std::find_if(phrase.melody.begin(), phrase.melody.end(),
                                       [&](const Note& n) { return within < n.start + n.eighths; });
        const std::int64_t phraseStart = introLength + phraseIndex * eighthsPerPhrase * eighthLength;
        if (note == phrase.melody.end() || within < note->start) {
            return silence(introLength + eighth * eighthLength, eighthLength);
        }
        return Tone{phraseStart + note->start * eighthLength,
                    note->eighths * eighthLength,
                    note->step,
                    0.22f,
                    0.15f,
                    melodyHarmonics,
                    Tone::Envelope::pluck};
    }

    Tone bassAt(std::int64_t t) const
    {
        if (t < introLength) return silence(0, introLength);
        const std::int64_t halfBarLength = eighthLength * eighthsPerBar / 2;
        const std::int64_t halfBar = (t - introLength) / halfBarLength;
        const std::int64_t phraseIndex = halfBar / halfBarsPerPhrase;
        const Phrase& phrase = phraseAt(phraseIndex);
        const auto step = phrase.bass[static_cast<std::size_t>(halfBar % halfBarsPerPhrase)];
        return Tone{introLength + halfBar * halfBarLength,
                    halfBarLength,
                    step,
                    0.17f,
                    0.22f,
                    bassHarmonics,
                    Tone::Envelope::pluck};
    }
};

BuiltInDisc::BuiltInDisc(const DiscToc& toc, int number) : toc_(readableToc(toc).value_or(DiscToc{})), number_(number)
{
    for (std::size_t i = 0; i < toc_.tracks.size(); ++i) {
        toc_.tracks[i].audio = true;
        tracks_.emplace_back(toc_.tracks[i].length, static_cast<int>(i) + 1, number);
    }
}

BuiltInDisc::~BuiltInDisc() = default;

std::string BuiltInDisc::name() const
{
    return "built-in disc " + std::to_string(number_);
}

ReadResult BuiltInDisc::read(std::int64_t first, int count, std::span<std::byte> out)
{
    const std::int64_t fits = static_cast<std::int64_t>(out.size() / cd::bytesPerSector);
    const std::int64_t sectors = std::clamp<std::int64_t>(count, 0, fits);
    ReadResult result;
    for (std::int64_t i = 0; i < sectors; ++i) {
        const auto place = out.subspan(static_cast<std::size_t>(i * cd::bytesPerSector), cd::bytesPerSector);
        const std::int64_t sector = first + i;
        if (sector < 0 || sector >= toc_.leadOut()) {
            std::fill(place.begin(), place.end(), std::byte{0});
            result.add(sector, 1, false);
        } else {
            renderSector(sector, place);
        }
    }
    result.add(first + sectors, count - sectors, false); // beyond `out`
    return result;
}

void BuiltInDisc::renderSector(std::int64_t sector, std::span<std::byte> out) const
{
    const std::size_t index = toc_.trackAt(sector);
    const Track& track = tracks_[index];
    const std::int64_t sectorStart = (sector - toc_.tracks[index].start) * cd::samplesPerSector;

    std::array<float, cd::samplesPerSector> left{}, right{};
    for (int from = 0; from < cd::samplesPerSector;) {
        const std::int64_t t = sectorStart + from;
        const Tone tones[] = {track.beepAt(t), track.melodyAt(t), track.bassAt(t)};
        std::int64_t to = cd::samplesPerSector;
        for (const Tone& tone : tones) to = std::min(to, tone.end() - sectorStart);
        for (const Tone& tone : tones) {
            if (tone.step != 0) addTone(tone, sectorStart, from, static_cast<int>(to), left.data(), right.data());
        }
        from = static_cast<int>(to);
    }

    std::size_t sample = 0; // left and right counted apart
    for (int i = 0; i < cd::samplesPerSector; ++i) {
        const std::int64_t remaining = track.length - (sectorStart + i);
        const float fade = std::min(1.0f, static_cast<float>(remaining) / static_cast<float>(fadeOutLength));
        for (const float value : {left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)]}) {
            const float scaled = std::clamp(value * fade * 32767.0f, -32768.0f, 32767.0f);
            const int rounded = static_cast<int>(scaled < 0 ? scaled - 0.5f : scaled + 0.5f);
            cd::putSample(out, sample++, static_cast<std::int16_t>(rounded));
        }
    }
}

std::vector<TraySlot> builtInDiscs()
{
    // The built-in lengths are written correctly; tocOfLengths checks them anyway.
    return {
        tocOfLengths({"4:12", "3:05", "5:41", "3:58", "4:27", "2:49", "3:33", "5:02", "4:16", "3:21", "4:45", "5:58"}),
        tocOfLengths({"3:14", "2:31", "4:08", "3:47", "5:16", "2:58", "3:39", "4:51", "3:02", "4:24", "2:44", "3:56",
                      "4:33", "5:29"}),
        tocOfLengths({"5:07", "4:18", "3:26", "6:00", "2:37", "4:49", "3:11", "5:35", "4:02", "3:44"}),
    };
}

std::vector<std::unique_ptr<DiscImage>> builtInImages()
{
    std::vector<std::unique_ptr<DiscImage>> images;
    int number = 0;
    for (const auto& slot : builtInDiscs()) {
        ++number;
        images.push_back(slot ? std::make_unique<BuiltInDisc>(*slot, number) : nullptr);
    }
    return images;
}

} // namespace spindl
