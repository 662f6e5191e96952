#include "bindings/qt/Captions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cmath>
#include <map>
#include <string>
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
    {"Wingdings", "n", u"\u25A0", "Stop"},                               // a black square
    {"Wingdings", "\xC5", u"\u25AE\u25C0", "First track"},               // a bar and a left triangle
    {"Wingdings", "\xEF", u"\u21E6", "Previous track"},                  // a left arrow
    {"Wingdings", "\xEF\xEF", u"\u25C0\u25C0", "Reverse search (hold)"}, // two left triangles
    {"Milestones", "9", u"\u25B6", "Play"},                              // a right triangle
    {"Wingdings", "\xF0\xF0", u"\u25B6\u25B6", "Forward search (hold)"}, // two right triangles
    {"Wingdings", "\xF0", u"\u21E8", "Next track"},                      // a right arrow
    {"QuickType Pi", "$", u"\u275A\u275A", "Pause"},                     // two bars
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

namespace {

// The faces to try for a model font, the model's own first: faces of the
// same widths (the ones fontconfig's own aliases name) for the window's
// fonts, any narrow face for the cue line.
QStringList candidateFamilies(std::string_view name)
{
    if (name == "Arial")
        return {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")};
    if (name == "MS Sans Serif") return {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")};
    if (name == "QuickType Condensed")
        // DejaVu's condensed face comes first among the stand-ins because its
        // blanks stay wide enough to keep the track numbers apart.
        return {QStringLiteral("QuickType Condensed"), QStringLiteral("DejaVu Sans Condensed"),
                QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                QStringLiteral("Nimbus Sans Narrow")};
    return {fromLatin1(name)};
}

// The first of `candidates` that is installed, or else the face the
// application's own font is drawn in. Qt asks fontconfig for fallbacks, a
// sort of every installed font, for each face it does not have; a face
// picked from the installed ones never needs that.
QString installedFamily(const QStringList& candidates)
{
    // Qt knows every installed family by name from the start, but lists
    // their styles only when asked: asking for one family's is cheap, and
    // QFontDatabase::families() would read every family's.
    for (const QString& candidate : candidates)
        if (!QFontDatabase::styles(candidate).isEmpty()) return candidate;
    static const QString applications = QFontInfo(QGuiApplication::font()).family();
    return applications;
}

} // namespace

QFont qtFont(const Font& font)
{
    QFont result;
    // Each model font's face is picked once; the window has a handful.
    static std::map<std::string, QString, std::less<>> picked;
    auto found = picked.find(font.name);
    if (found == picked.end()) found = picked.emplace(font.name, installedFamily(candidateFamilies(font.name))).first;
    result.setFamilies({found->second});
    result.setStyleHint(QFont::SansSerif, QFont::StyleStrategy(QFont::PreferDefault | QFont::PreferNoShaping));
    result.setKerning(false);
    // Glyphs on whole pixels: each is rendered once and drawn from the cache
    // after. At subpixel places a read-out whose figures change would render
    // its glyphs again at every new place.
    result.setHintingPreference(QFont::PreferFullHinting);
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
