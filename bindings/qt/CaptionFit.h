#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>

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
    std::array<qreal, 256> advances_; // below 0 until looked up
    qreal widestFigure_ = -1;
};

// The faces of a window's captions, shared by its controls: one for each
// font they are drawn in. It must outlive the fitters that use it.
class CaptionFaces {
public:
    CaptionFace& face(const QFont& font);

private:
    std::deque<CaptionFace> faces_; // a deque: the fitters hold references
};

// Fits one control's captions into `room` pixels: each is drawn in the
// control's font, scaled down when it does not fit: text condensed across
// down to 60 %, symbols shrunk across and down to 6 pixels high. The
// fallback faces run wider than the ones the window was laid out for, and a
// caption cut off at its control's edge would lose its end.
//
// Cost: each distinct text is measured once (later calls look it up), by
// adding up the advances of its characters in the control's face, and the
// scale is worked out from that width. The scale is drawn with the painter's
// transform, so narrowing loads no font: Qt would load one, and ask
// fontconfig for its settings, for each condensed stretch or smaller size.
enum class Narrowing { Condense, Shrink };
class CaptionFitter {
public:
    CaptionFitter(CaptionFaces& faces, const QFont& font, int room, Narrowing narrowing);
    CaptionFitter(const CaptionFitter&) = delete;
    CaptionFitter& operator=(const CaptionFitter&) = delete;

    const QFont& font() const { return face_.font(); }
    Narrowing narrowing() const { return narrowing_; }
    // The scale to draw `text` at: 1 when it fits as it is, else what makes
    // it fit, but no smaller than the narrowest.
    qreal scaleFor(const QString& text);

private:
    qreal fit(const QString& text);

    CaptionFace& face_;
    const int room_;
    const Narrowing narrowing_;
    std::unordered_map<QString, qreal> fitted_;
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
