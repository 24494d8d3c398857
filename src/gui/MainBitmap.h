#pragma once

#include <QPixmap>

namespace kavindo {

// The program's picture: a contactless card over the reader's waves. Drawn
// rather than shipped so that it scales to any size the window or tray asks for.
QPixmap MainBitmap(int size);

} // namespace kavindo
