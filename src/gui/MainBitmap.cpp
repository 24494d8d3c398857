#include "gui/MainBitmap.h"

#include <QPainter>
#include <QPainterPath>

namespace kavindo {

QPixmap MainBitmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(QColor(0, 128, 192));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 32.0;

    // The card.
    QPainterPath card;
    card.addRoundedRect(QRectF(4 * unit, 9 * unit, 20 * unit, 14 * unit), 2 * unit, 2 * unit);
    painter.fillPath(card, QColor(250, 250, 200));
    painter.fillRect(QRectF(6 * unit, 12 * unit, 5 * unit, 4 * unit), QColor(220, 170, 40));
    painter.fillRect(QRectF(6 * unit, 19 * unit, 14 * unit, 1.5 * unit), QColor(0, 128, 192));

    // The reader's field.
    QPen wave(QColor(250, 250, 200), 1.6 * unit);
    wave.setCapStyle(Qt::RoundCap);
    painter.setPen(wave);
    for (int i = 0; i < 3; ++i) {
        const qreal r = (3 + 3 * i) * unit;
        painter.drawArc(QRectF(24 * unit - r, 10 * unit - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
    return pixmap;
}

QPixmap FaultBitmap(int size)
{
    QPixmap pixmap = QPixmap::fromImage(MainBitmap(size).toImage().convertToFormat(QImage::Format_Grayscale8));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 32.0;
    const QRectF mark(18 * unit, 18 * unit, 13 * unit, 13 * unit);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(210, 30, 30));
    painter.drawEllipse(mark);
    painter.fillRect(QRectF(mark.center().x() - unit, mark.top() + 2.5 * unit, 2 * unit, 5 * unit), Qt::white);
    painter.fillRect(QRectF(mark.center().x() - unit, mark.bottom() - 4 * unit, 2 * unit, 2 * unit), Qt::white);
    return pixmap;
}

} // namespace kavindo
