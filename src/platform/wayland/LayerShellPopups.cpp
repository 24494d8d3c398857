#include "platform/wayland/LayerShellPopups.h"

#include "platform/wayland/LayerShellPopup.h"

#include "platform/wayland/LayerShellProtocol.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

namespace kavindo {

namespace {

void OnLayerShellGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    static_cast<LayerShellPopups*>(data)->addGlobal(registry, name, interface);
}

void OnLayerShellGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kLayerShellRegistryListener = {OnLayerShellGlobal, OnLayerShellGlobalRemoved};

} // namespace

std::shared_ptr<LayerShellPopups> LayerShellPopups::connect()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    std::shared_ptr<LayerShellPopups> popups(new LayerShellPopups(display));
    if (!popups->m_compositor || !popups->m_shm || !popups->m_layerShell)
        return nullptr;
    return popups;
}

LayerShellPopups::LayerShellPopups(wl_display* display)
    : m_display(display)
{
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kLayerShellRegistryListener, this);
    wl_display_roundtrip(m_display);
    // The compositor's answers (configure, buffer release) come when they come.
    m_events = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    QObject::connect(m_events, &QSocketNotifier::activated, this, &LayerShellPopups::readEvents);
}

LayerShellPopups::~LayerShellPopups()
{
    delete m_events;
    if (m_layerShell)
        zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

void LayerShellPopups::addGlobal(wl_registry* registry, std::uint32_t name, const char* interface)
{
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !m_compositor)
        m_compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !m_shm)
        m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !m_layerShell)
        m_layerShell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
}

std::unique_ptr<PopupSurface> LayerShellPopups::create()
{
    return std::make_unique<LayerShellPopup>(shared_from_this());
}

void LayerShellPopups::readEvents()
{
    if (wl_display_dispatch(m_display) < 0)
        m_events->setEnabled(false); // the compositor is gone; the program's end follows
}

} // namespace kavindo
