#pragma once

#include <QPixmap>

namespace kavindo {

// The program's picture: a contactless card over the reader's waves. Drawn
// rather than shipped so that it scales to any size the window or tray asks for.
QPixmap MainBitmap(int size);

// The same picture greyed, with a red mark in its corner: something the
// workstation needs cannot be reached.
QPixmap FaultBitmap(int size);

} // namespace kavindo
