#include "platform/wayland/WaylandForegroundGuard.h"

#include <QGuiApplication>
#include <QWindow>

namespace kavindo {

WaylandForegroundGuard::WaylandForegroundGuard(QObject* parent)
    : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &WaylandForegroundGuard::update);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &WaylandForegroundGuard::update);
    update();
}

void WaylandForegroundGuard::keepFocusAway()
{
    update();
}

void WaylandForegroundGuard::update()
{
    m_ownWindowActive = QGuiApplication::focusWindow() != nullptr &&
                        QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace kavindo
