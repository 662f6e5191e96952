#pragma once

#include "ui/Controls.h"

#include <QFont>
#include <QString>

#include <string>
#include <string_view>

namespace spindl::qt {

// The face a symbol caption is drawn in. It covers every symbol the window
// shows in place of the symbol-font characters.
inline constexpr const char* symbolFamily = "DejaVu Sans";

// A model font as Qt asks for it. Sizes are turned into pixels at 96 dots
// per inch, so text keeps its size against the controls, which are placed in
// pixels of 15 twips. A face that is not installed is stood in for by an
// installed one of about the same width, or else by the application's face.
// Captions are Latin text and plain symbols, which need neither shaping nor
// kerning: without them a caption is as wide as its characters' advances
// added up, which is how CaptionFitter (CaptionFit.h) measures it.
QFont qtFont(const Font& font);

// True for the fonts whose characters are pictures (Wingdings and its kind).
bool isSymbolFont(const Font& font);

// What a control's caption looks like on screen: its text and the font it
// is drawn in. Symbol-font captions become Unicode symbols of the same role
// (stop, first track, previous, reverse search, play, forward search, next,
// pause) in the symbol face; other captions show as they are, 8-bit text
// being Latin-1. `name` is what a screen reader says for a button: its role
// for the transport buttons, otherwise its caption with runs of blanks
// closed up. The transport buttons have it as their tooltip too; `tooltip`
// is empty for the others.
struct ShownCaption {
    QString text;
    QFont font;
    QString name;
    QString tooltip;
};
ShownCaption shownCaption(const std::string& caption, const Font& font);

// Latin-1 text of the models as Qt text.
QString fromLatin1(std::string_view text);

} // namespace spindl::qt
