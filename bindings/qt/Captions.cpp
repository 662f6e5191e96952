#include "bindings/qt/Captions.h"

#include <QFontMetrics>
#include <QStringList>

#include <cmath>
#include <string_view>

namespace spindl::qt {

namespace {

// The symbol-font captions of the window and the symbols shown for them.
// Every symbol here is covered by the symbol face (the tests check it).
struct SymbolCaption {
    std::string_view font;
    std::string_view caption;
    const char16_t* symbols;
};

constexpr SymbolCaption symbolCaptions[] = {
    {"Wingdings", "n", u"\u25A0"},                  // stop: a black square
    {"Wingdings", "\xC5", u"\u25AE\u25C0"},         // first track: a bar and a left triangle
    {"Wingdings", "\xEF", u"\u21E6"},               // previous track: a left arrow
    {"Wingdings", "\xEF\xEF", u"\u25C0\u25C0"},     // reverse search: two left triangles
    {"Milestones", "9", u"\u25B6"},                 // play: a right triangle
    {"Wingdings", "\xF0\xF0", u"\u25B6\u25B6"},     // forward search: two right triangles
    {"Wingdings", "\xF0", u"\u21E8"},               // next track: a right arrow
    {"QuickType Pi", "$", u"\u275A\u275A"},         // pause: two bars
};

constexpr std::string_view symbolFonts[] = {"Wingdings", "QuickType Pi", "Milestones"};

int pixels(double points)
{
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

} // namespace

QString fromLatin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool isSymbolFont(const Font& font)
{
    for (std::string_view name : symbolFonts)
        if (font.name == name) return true;
    return false;
}

QFont qtFont(const Font& font)
{
    QFont result;
    if (font.name == "QuickType Condensed") {
        // Any narrow face will do for the cue line; DejaVu's condensed face
        // comes first among the stand-ins because its blanks stay wide enough
        // to keep the track numbers apart.
        result.setFamilies({QStringLiteral("QuickType Condensed"), QStringLiteral("DejaVu Sans Condensed"),
                            QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                            QStringLiteral("Nimbus Sans Narrow")});
    } else {
        result.setFamilies({fromLatin1(font.name)});
    }
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(pixels(font.points));
    result.setWeight(font.bold ? QFont::Bold : QFont::Normal);
    return result;
}

QFont fittedFont(QFont font, const QString& text, int room, Narrowing narrowing)
{
    const auto fits = [&] { return QFontMetrics(font).horizontalAdvance(text) <= room; };
    if (narrowing == Narrowing::Condense) {
        for (int stretch = 95; !fits() && stretch >= 60; stretch -= 5) font.setStretch(stretch);
    } else {
        for (int size = font.pixelSize() - 1; !fits() && size >= 6; --size) font.setPixelSize(size);
    }
    return font;
}

ShownCaption shownCaption(const std::string& caption, const Font& font)
{
    if (!isSymbolFont(font)) return {fromLatin1(caption), qtFont(font)};

    QFont symbolFont = qtFont(font);
    symbolFont.setFamilies({QString::fromLatin1(symbolFamily)});
    for (const SymbolCaption& symbol : symbolCaptions) {
        if (symbol.font == font.name && symbol.caption == caption)
            return {QString::fromUtf16(symbol.symbols), symbolFont};
    }
    // A caption the table does not know: its characters as Latin-1.
    return {fromLatin1(caption), symbolFont};
}

} // namespace spindl::qt
