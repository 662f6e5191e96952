/*
 * Converts model values into Qt's terms for the widgets: twips to pixels, colours, caption scales
 * and the Enter keys.
 */
#include "bindings/qt/WidgetLook.h"

#include "bindings/qt/QtWindow.h"

#include <QKeyEvent>
#include <QWidget>

#include <cmath>

namespace spindl::qt {

namespace {

constexpr double twipsPerPixel = 15.0;

} // namespace

int pixels(int twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

QRect pixelRect(const Twips& place, QPoint offset)
{
    const int left = pixels(place.left);
    const int top = pixels(place.top);
    // The size is the distance between rounded edges: left 20 and width 20 give edges 1 and 3, so
    // 2 pixels, though 20 twips alone round to 1. A neighbour at 40 then starts at 3.
    return QRect(left + offset.x(), top + offset.y(), pixels(place.left + place.width) - left,
                 pixels(place.top + place.height) - top);
}

QColor qtColor(Rgb color)
{
    return QColor(color.red, color.green, color.blue);
}

QTransform captionTransform(Narrowing narrowing, qreal scale)
{
    return QTransform::fromScale(scale, narrowing == Narrowing::Shrink ? scale : 1.0);
}

QRect unscaled(const QRect& rect, const QTransform& transform)
{
    // Rounds outwards, so the result covers all of `rect` once scaled.
    return transform.inverted().mapRect(QRectF(rect)).toAlignedRect();
}

void keepScale(QWidget& widget, qreal& kept, qreal scale)
{
    if (scale != kept) widget.setProperty(captionScaleProperty, scale);
    kept = scale;
}

bool isEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace spindl::qt
