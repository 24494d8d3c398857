#include "gui/PopupMirror.h"

#include "gui/PopupStyle.h"

#include <QImage>
#include <QWidget>

namespace kavindo {

PopupMirror::PopupMirror(QWidget& widget, std::unique_ptr<PopupSurface> surface)
    : m_widget(widget)
    , m_surface(std::move(surface))
{
}

void PopupMirror::show()
{
    // The surface takes premultiplied ARGB in the machine's order, as this format keeps it.
    QImage picture(m_widget.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    m_widget.render(&picture);
    const QPoint at = m_widget.pos() - PrimaryScreenRect().topLeft();
    m_surface->show(picture.constBits(), picture.width(), picture.height(), static_cast<int>(picture.bytesPerLine()),
                    at.x(), at.y());
    m_shown = true;
}

void PopupMirror::refresh()
{
    if (m_shown)
        show();
}

void PopupMirror::hide()
{
    m_surface->hide();
    m_shown = false;
}

} // namespace kavindo
