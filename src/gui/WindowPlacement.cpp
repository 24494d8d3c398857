#include "gui/WindowPlacement.h"

#include <cmath>

namespace kavindo {

namespace {

constexpr qreal kPixelsPerUnitAt96Dpi = 1.5;
constexpr qreal kBaseDpi = 96.0;

int UnitsToPixels(int units, qreal logicalDpi)
{
    return static_cast<int>(std::floor(units * kPixelsPerUnitAt96Dpi * logicalDpi / kBaseDpi));
}

} // namespace

QSize DialogUnitsToPixels(QSize dialogUnits, qreal logicalDpi)
{
    return {UnitsToPixels(dialogUnits.width(), logicalDpi), UnitsToPixels(dialogUnits.height(), logicalDpi)};
}

QPoint StartPosition(const QRect& screen, QSize window)
{
    return {screen.x() + screen.width() - window.width() - 20, screen.y() + screen.height() - window.height() - 50};
}

QPoint InfoWindowPosition(const QRect& screen, QSize window, int left, int up)
{
    return {screen.x() + screen.width() * (100 - left) / 100 - window.width(),
            screen.y() + screen.height() * (100 - up) / 100 - window.height()};
}

QPoint MessageTipPosition(const QRect& screen, QSize strip)
{
    return {screen.x() + screen.width() - strip.width(), screen.y() + screen.height() - 50};
}

} // namespace kavindo
