#pragma once

#include "core/Settings.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QWidget;

namespace kavindo {

// Turns a window into a pop-up that stays on top and never takes the keyboard
// focus: the identifier is typed into the application the user works in while
// the pop-up is on screen.
void MakeQuietPopup(QWidget& window);

// The Chinese dialog font, "宋体" where it is installed, else a CJK font that
// renders the same texts. Drawn without antialiasing, as the small bitmap-like
// face it stands in for.
QFont PopupFont();

// The whole primary screen in pixels, or an empty rectangle without a screen.
QRect PrimaryScreenRect();

// Logical dpi of the primary screen (96 without a screen).
qreal PrimaryScreenDpi();

// Colour values hold red in the lowest byte, then green, then blue.
inline QColor ToQColor(Colour colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace kavindo
