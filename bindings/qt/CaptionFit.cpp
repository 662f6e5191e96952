#include "bindings/qt/CaptionFit.h"

#include <algorithm>

namespace spindl::qt {

namespace {

FittingCounts counts;

// Texts a control keeps fits for; past that it starts afresh, so a read-out
// that shows ever new figures does not grow without end.
constexpr std::size_t fitsKept = 1024;

} // namespace

CaptionFace::CaptionFace(const QFont& font) : font_(font), metrics_(font)
{
    advances_.fill(-1);
    ++counts.faces;
}

qreal CaptionFace::advance(char16_t character)
{
    qreal& known = advances_[character];
    if (known < 0) known = metrics_.horizontalAdvance(QChar(character));
    return known;
}

qreal CaptionFace::fittingWidth(const QString& text)
{
    qreal sum = 0;
    for (QChar character : text) {
        const char16_t code = character.unicode();
        if (code > 0xFF) return metrics_.horizontalAdvance(text); // symbols: measured as a whole
        if ((code >= u'0' && code <= u'9') || code == u'-') {
            if (widestFigure_ < 0)
                for (char16_t figure = u'0'; figure <= u'9'; ++figure)
                    widestFigure_ = std::max(widestFigure_, advance(figure));
            sum += widestFigure_;
        } else {
            sum += advance(code);
        }
    }
    return sum;
}

CaptionFace& CaptionFaces::face(const QFont& font)
{
    for (CaptionFace& face : faces_)
        if (face.font() == font) return face;
    return faces_.emplace_back(font);
}

CaptionFitter::CaptionFitter(CaptionFaces& faces, const QFont& font, int room, Narrowing narrowing)
    : face_(faces.face(font)),
      room_(room),
      narrowing_(narrowing)
{
}

qreal CaptionFitter::fit(const QString& text)
{
    ++counts.measurements;
    // In whole pixels, as QFontMetrics gives widths.
    const qreal natural = face_.fittingWidth(text);
    if (qRound(natural) <= room_) return 1;
    const qreal narrowest =
        narrowing_ == Narrowing::Condense ? 0.6 : std::min(1.0, 6.0 / std::max(1, font().pixelSize()));
    return natural > 0 ? std::max(narrowest, room_ / natural) : narrowest; // no room at all: the narrowest
}

qreal CaptionFitter::scaleFor(const QString& text)
{
    if (const auto found = fitted_.find(text); found != fitted_.end()) return found->second;
    if (fitted_.size() >= fitsKept) fitted_.clear();
    return fitted_.emplace(text, fit(text)).first->second;
}

FittingCounts fittingCounts()
{
    return counts;
}

} // namespace spindl::qt
