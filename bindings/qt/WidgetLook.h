#pragma once

#include "bindings/qt/CaptionFit.h"
#include "ui/Controls.h"

#include <QColor>
#include <QRect>
#include <QTransform>

class QKeyEvent;
class QWidget;

namespace spindl::qt {

// What the window's widgets share: twips on screen, colours, the cells'
// look, the scale of a narrowed caption and the keys that click.

// Twips to pixels, 15 to a pixel. Edges are rounded, not sizes, so controls
// that meet in twips meet on screen.
int pixels(int twips);
QRect pixelRect(const Twips& place, QPoint offset = {});

QColor qtColor(Rgb color);

// The track cell's box: a one-pixel grey frame around its label.
inline constexpr int cellBorder = 1;
inline const QColor cellFrame(128, 128, 128);
inline const QColor cellFace(192, 192, 192);
// The frame of the cell that has the focus.
inline const QColor focusFrame(255, 255, 255);
// The focus mark of a button: the window's yellow, plainly visible.
inline const QColor buttonFocusMark(255, 255, 0);
inline constexpr int buttonFocusWidth = 2;

// The painter's scale that draws a caption fitted at `scale`.
QTransform captionTransform(Narrowing narrowing, qreal scale);

// `rect` in the coordinates of a painter scaled by `transform`.
QRect unscaled(const QRect& rect, const QTransform& transform);

// Keeps the scale a widget's caption is drawn at in `kept`, and in the
// widget's property when it changes.
void keepScale(QWidget& widget, qreal& kept, qreal scale);

// Return and Enter (the keypad's too) click a focused control, as Space does
// on a button.
bool isEnterKey(const QKeyEvent* event);

} // namespace spindl::qt
