#include "bindings/qt/DiscIcon.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

namespace spindl::qt {

QImage discImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    const QRectF disc(0.5, 0.5, size - 1.0, size - 1.0);
    const QPointF centre = disc.center();

    // The playing surface: silver with the rainbow sheen of the pits.
    QConicalGradient sheen(centre, 45);
    sheen.setColorAt(0.00, QColor(210, 210, 220));
    sheen.setColorAt(0.12, QColor(170, 220, 255));
    sheen.setColorAt(0.25, QColor(235, 235, 240));
    sheen.setColorAt(0.37, QColor(255, 220, 160));
    sheen.setColorAt(0.50, QColor(200, 200, 210));
    sheen.setColorAt(0.62, QColor(190, 255, 200));
    sheen.setColorAt(0.75, QColor(240, 240, 245));
    sheen.setColorAt(0.87, QColor(230, 180, 255));
    sheen.setColorAt(1.00, QColor(210, 210, 220));
    // Filled without antialiasing: the raster engine hands the many spans of
    // a smoothed gradient fill to a thread pool. The smoothed rim drawn over
    // its edge makes it round.
    painter.setPen(Qt::NoPen);
    painter.setBrush(sheen);
    painter.drawEllipse(disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 100), size >= 32 ? 1.2 : 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);

    // The clear inner ring and the clamping area around the hole.
    const qreal ring = size * 0.20;
    painter.setPen(QPen(QColor(130, 130, 140), 0.6));
    painter.setBrush(QColor(235, 238, 242));
    painter.drawEllipse(centre, ring, ring);

    // The centre hole lets the background through.
    const qreal hole = size * 0.1;
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(centre, hole, hole);
    painter.end();
    return image;
}

QIcon discIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(discImage(32)));
    icon.addPixmap(QPixmap::fromImage(discImage(16)));
    return icon;
}

} // namespace spindl::qt
