/*
 * Paints the program's icon with QPainter into transparent square pixmaps at several sizes and
 * gathers them in one QIcon; every shape is laid out on a 32-unit grid and scaled to each pixmap's
 * size.
 */
#include "appicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quillbrook::app {

namespace {

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shapes are drawn in 32x32 units; a 16-pixel pixmap scales by 0.5, so a 1.2 pen becomes 0.6
    // pixels.
    painter.scale(size / 32.0, size / 32.0);

    // The sheet: white with a green header row and grid lines.
    const QRectF sheet(3, 4, 22, 25);
    painter.setPen(QPen(QColor(0x1e, 0x6b, 0x3a), 1.2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(sheet, 2, 2);
    painter.fillRect(QRectF(3.6, 4.6, 20.8, 5), QColor(0x2e, 0x8b, 0x4f));
    painter.setPen(QPen(QColor(0x8c, 0xc2, 0x9c), 0.8));
    // Horizontal rules fall at y 14, 19 and 24; the vertical ones below fall at x 10.5 and 17.5.
    for (double y = 14; y < 29; y += 5) {
        painter.drawLine(QPointF(3.6, y), QPointF(24.4, y));
    }
    for (double x = 10.5; x < 24; x += 7) {
        painter.drawLine(QPointF(x, 9.6), QPointF(x, 28.4));
    }

    // The quill: a feather leaning over the sheet's right edge.
    QPainterPath feather;
    feather.moveTo(13, 25);
    feather.cubicTo(17, 15, 23, 7, 30, 2);
    feather.cubicTo(28, 10, 22, 18, 13, 25);
    painter.setPen(QPen(QColor(0x3a, 0x2a, 0x6b), 0.8));
    painter.setBrush(QColor(0x6a, 0x5a, 0xc8));
    painter.drawPath(feather);
    painter.setPen(QPen(QColor(0x22, 0x18, 0x44), 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(11.5, 27), QPointF(24, 11));
    return pixmap;
}

}  // namespace

QIcon ApplicationIcon() {
    QIcon icon;
    // One pixmap is drawn per size, so QIcon can choose among drawn images rather than stretching
    // a single one.
    for (int size : {16, 32, 48, 64}) {
        icon.addPixmap(drawIcon(size));
    }
    return icon;
}

}  // namespace quillbrook::app
