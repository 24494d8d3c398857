#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kavindo {

// Pixels of a size in dialog units: 1.5 pixels per unit at 96 dpi, more on a
// screen of higher dpi, truncated.
QSize DialogUnitsToPixels(QSize dialogUnits, qreal logicalDpi);

// Where a pop-up stands before the first card: 20 pixels left of the screen's
// right edge and 50 above its bottom.
QPoint StartPosition(const QRect& screen, QSize window);

// The information window's top-left corner: its bottom-right corner is left%
// of the screen's width left of the right edge and up% of its height above the
// bottom. Percentages are 0 to 100; the divisions truncate.
QPoint InfoWindowPosition(const QRect& screen, QSize window, int left, int up);

// The message tip's top-left corner on a card event: right edge on the screen's
// right edge, top edge 50 pixels above the screen's bottom.
QPoint MessageTipPosition(const QRect& screen, QSize strip);

} // namespace kavindo
