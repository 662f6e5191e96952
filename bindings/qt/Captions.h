#pragma once

#include "ui/Controls.h"

#include <QFont>
#include <QString>

namespace spindl::qt {

// The face a symbol caption is drawn in. It covers every symbol the window
// shows in place of the symbol-font characters.
inline constexpr const char* symbolFamily = "DejaVu Sans";

// A model font as Qt asks for it. Sizes are turned into pixels at 96 dots
// per inch, so text keeps its size against the controls, which are placed in
// pixels of 15 twips. Faces that are missing fall back through fontconfig to
// a sans-serif face of about the same width.
QFont qtFont(const Font& font);

// True for the fonts whose characters are pictures (Wingdings and its kind).
bool isSymbolFont(const Font& font);

// What a control's caption looks like on screen: its text and the font it
// is drawn in. Symbol-font captions become Unicode symbols of the same role
// (stop, first track, previous, reverse search, play, forward search, next,
// pause) in the symbol face; other captions show as they are, 8-bit text
// being Latin-1.
struct ShownCaption {
    QString text;
    QFont font;
};
ShownCaption shownCaption(const std::string& caption, const Font& font);

// `font`, narrowed just enough for `text` to fit in `room` pixels: text
// faces are condensed (down to 60 %), symbols drawn smaller (down to 6
// pixels). The fallback faces run wider than the ones the window was laid out
// for, and a caption cut off at its control's edge would lose its end.
enum class Narrowing { Condense, Shrink };
QFont fittedFont(QFont font, const QString& text, int room, Narrowing narrowing);

// Latin-1 text of the models as Qt text.
QString fromLatin1(std::string_view text);

} // namespace spindl::qt
