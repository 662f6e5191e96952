#include "bindings/qt/Captions.h"

#include <QStringList>

#include <cmath>
#include <string_view>

namespace spindl::qt {

namespace {

// The window's transport buttons by their captions: the symbols shown for
// the symbol-font ones (null: the caption shows as it is), and the role a
// screen reader and the tooltip give. Every symbol here is covered by the
// symbol face (the tests check it).
struct TransportCaption {
    std::string_view font;
    std::string_view caption;
    const char16_t* symbols;
    const char* role;
};

constexpr TransportCaption transportCaptions[] = {
    {"Wingdings", "n", u"\u25A0", "Stop"},                                 // a black square
    {"Wingdings", "\xC5", u"\u25AE\u25C0", "First track"},                 // a bar and a left triangle
    {"Wingdings", "\xEF", u"\u21E6", "Previous track"},                    // a left arrow
    {"Wingdings", "\xEF\xEF", u"\u25C0\u25C0", "Reverse search (hold)"},   // two left triangles
    {"Milestones", "9", u"\u25B6", "Play"},                                // a right triangle
    {"Wingdings", "\xF0\xF0", u"\u25B6\u25B6", "Forward search (hold)"},   // two right triangles
    {"Wingdings", "\xF0", u"\u21E8", "Next track"},                        // a right arrow
    {"QuickType Pi", "$", u"\u275A\u275A", "Pause"},                       // two bars
    {"Arial", " Mute", nullptr, "Mute"},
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
    result.setStyleHint(QFont::SansSerif, QFont::StyleStrategy(QFont::PreferDefault | QFont::PreferNoShaping));
    result.setKerning(false);
    result.setPixelSize(pixels(font.points));
    result.setWeight(font.bold ? QFont::Bold : QFont::Normal);
    return result;
}

ShownCaption shownCaption(const std::string& caption, const Font& font)
{
    ShownCaption shown{fromLatin1(caption), qtFont(font), {}, {}};
    if (isSymbolFont(font)) shown.font.setFamilies({QString::fromLatin1(symbolFamily)});
    shown.name = shown.text.simplified();
    for (const TransportCaption& transport : transportCaptions) {
        if (transport.font != font.name || transport.caption != caption) continue;
        if (transport.symbols != nullptr) shown.text = QString::fromUtf16(transport.symbols);
        shown.name = shown.tooltip = QString::fromLatin1(transport.role);
        break;
    }
    // A symbol caption the table does not know shows its characters as
    // Latin-1, in the symbol face.
    return shown;
}

} // namespace spindl::qt
