/*
 * Shows a shape model as a one-pixel ring, masking the widget to that ring at each resize and
 * painting it in the model's border colour.
 */
#include "bindings/qt/ShapeWidget.h"

#include "bindings/qt/WidgetLook.h"

#include <QPainter>
#include <QRegion>

namespace spindl::qt {

ShapeWidget::ShapeWidget(QWidget* parent, Shape& model) : QWidget(parent), model_(model)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ShapeWidget::sync()
{
    setVisible(model_.visible());
}

void ShapeWidget::resizeEvent(QResizeEvent*)
{
    setMask(QRegion(rect()) - QRegion(rect().adjusted(1, 1, -1, -1)));
}

void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(qtColor(model_.borderColor()), 0));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen reaches one pixel past the rectangle's width and height, so a 10 by 6 widget
    // draws 9 by 5 to keep its right and bottom edges.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace spindl::qt
