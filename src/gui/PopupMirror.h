#pragma once

#include "platform/PopupSurface.h"

#include <memory>

class QWidget;

namespace kavindo {

// A small window shown as its picture on a PopupSurface instead of as a
// window, where a window would take the keyboard focus: the widget itself
// stays hidden and keeps its place, size and painting; the picture is drawn
// from it whenever it is shown or changes while shown.
class PopupMirror {
public:
    PopupMirror(QWidget& widget, std::unique_ptr<PopupSurface> surface);

    // Draws the widget as it is now and shows the picture where the widget is placed.
    void show();
    // Draws it again after its content or place changed, when it is shown.
    void refresh();
    void hide();

private:
    QWidget& m_widget;
    std::unique_ptr<PopupSurface> m_surface;
    bool m_shown = false;
};

} // namespace kavindo
