#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace spindl::qt {

// A face captions are drawn in, with the advances of the Latin-1 characters
// looked up once each.
class CaptionFace {
public:
    explicit CaptionFace(const QFont& font);
    CaptionFace(const CaptionFace&) = delete;
    CaptionFace& operator=(const CaptionFace&) = delete;

    const QFont& font() const { return font_; }
    // What `text` is fitted by: its width in this face, the figures (and
    // the dashes that stand in for them) counted as wide as the widest
    // figure, so a read-out's width does not change with its figures.
    qreal fittingWidth(const QString& text);

private:
    qreal advance(char16_t character);

    QFont font_;
    QFontMetricsF metrics_;
    std::array<qreal, 256> advances_;  // below 0 until looked up
    qreal widestFigure_ = -1;
};

// The faces of a window's captions, shared by its controls: one for each
// font they are drawn in. It must outlive the fitters that use it.
class CaptionFaces {
public:
    CaptionFace& face(const QFont& font);

private:
    std::deque<CaptionFace> faces_;  // a deque: the fitters hold references
};

// Fits one control's captions into `room` pixels: the font each text is
// drawn in, narrowed when the text does not fit: text faces condensed in
// steps of 5 % down to 60 %, symbols drawn a pixel smaller at a time down to
// 6 pixels. The fallback faces run wider than the ones the window was laid
// out for, and a caption cut off at its control's edge would lose its end.
//
// Cost: each distinct text is measured once (later calls look it up), by
// adding up the advances of its characters, and the narrowing is worked out
// from that width, so a face is loaded only for a narrowing that is used. A
// text that fits a narrowed face the control has already keeps it: a
// read-out keeps its face as its figures change, and no font is loaded then.
enum class Narrowing { Condense, Shrink };
class CaptionFitter {
public:
    CaptionFitter(CaptionFaces& faces, const QFont& font, int room, Narrowing narrowing);
    CaptionFitter(const CaptionFitter&) = delete;
    CaptionFitter& operator=(const CaptionFitter&) = delete;

    // The font to draw `text` in; it stays valid as long as the faces.
    const QFont& fontFor(const QString& text);

private:
    // A narrowing and its face: the stretch in percent or the pixel size.
    struct Step {
        int step;
        CaptionFace* face;
    };
    const QFont& fit(const QString& text);
    CaptionFace& faceAt(int step);

    CaptionFaces& faces_;
    const int room_;
    const Narrowing narrowing_;
    const Step plain_;
    std::vector<Step> narrowed_;  // those this control has used
    // A std::unordered_map: a QHash takes a block for 128 entries at its
    // first, and most controls only ever show one or two texts.
    std::unordered_map<QString, const QFont*> fitted_;
};

// What caption fitting has done since the program started: the texts it has
// measured and the faces it has made (each a font Qt loads, unless it has a
// font of the same face and size already). For the tests and the benchmarks.
struct FittingCounts {
    std::uint64_t measurements = 0;
    std::uint64_t faces = 0;
};
FittingCounts fittingCounts();

} // namespace spindl::qt
