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
        if (code > 0xFF) return metrics_.horizontalAdvance(text);  // symbols: measured as a whole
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
    : faces_(faces), room_(room), narrowing_(narrowing),
      plain_{narrowing == Narrowing::Condense ? 100 : font.pixelSize(), &faces.face(font)}
{
}

CaptionFace& CaptionFitter::faceAt(int step)
{
    for (const Step& known : narrowed_)
        if (known.step == step) return *known.face;
    QFont font = plain_.face->font();
    if (narrowing_ == Narrowing::Condense)
        font.setStretch(step);
    else
        font.setPixelSize(step);
    CaptionFace& face = faces_.face(font);
    narrowed_.push_back({step, &face});
    return face;
}

const QFont& CaptionFitter::fit(const QString& text)
{
    ++counts.measurements;
    // In whole pixels, as QFontMetrics gives widths.
    const auto fits = [this](qreal width) { return qRound(width) <= room_; };
    const qreal natural = plain_.face->fittingWidth(text);
    if (fits(natural)) return plain_.face->font();

    // The widest narrowed face the control has that the text fits.
    const Step* kept = nullptr;
    for (const Step& known : narrowed_)
        if ((kept == nullptr || known.step > kept->step) && fits(known.face->fittingWidth(text))) kept = &known;
    if (kept != nullptr) return kept->face->font();

    // Widths shrink about in proportion to the narrowing: start from the
    // step that proportion gives for a width that rounds to the room, and go
    // narrower while the text still does not fit.
    const bool condense = narrowing_ == Narrowing::Condense;
    const int stepSize = condense ? 5 : 1;
    const int narrowest = condense ? 60 : std::min(6, plain_.step);
    const int widest = plain_.step - stepSize;
    const double proportional = natural > 0 ? plain_.step * std::max(0.0, (room_ + 0.5) / natural) : 0.0;
    int step = static_cast<int>(proportional / stepSize) * stepSize;
    step = std::clamp(step, narrowest, std::max(narrowest, widest));
    for (;;) {
        CaptionFace& face = faceAt(step);
        if (fits(face.fittingWidth(text)) || step - stepSize < narrowest) return face.font();
        step -= stepSize;
    }
}

const QFont& CaptionFitter::fontFor(const QString& text)
{
    if (const auto found = fitted_.find(text); found != fitted_.end()) return *found->second;
    if (fitted_.size() >= fitsKept) fitted_.clear();
    const QFont* font = &fit(text);
    fitted_.emplace(text, font);
    return *font;
}

FittingCounts fittingCounts()
{
    return counts;
}

} // namespace spindl::qt
