#pragma once

#include "platform/PopupSurface.h"

#include <QObject>

#include <cstdint>
#include <memory>

class QSocketNotifier;
struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_shm;
struct zwlr_layer_shell_v1;

namespace kavindo {

// Our small windows as overlay layers of the compositor's layer shell (sway,
// Hyprland, labwc, KDE Plasma), which the compositor puts above every window
// and gives no keyboard focus, on a Wayland connection of the program's own:
// Qt's own windows there are toplevels, which the compositor places and
// focuses itself. Lives on the GUI thread, whose event loop reads the
// compositor's answers.
class LayerShellPopups : public QObject,
                         public PopupSurfaces,
                         public std::enable_shared_from_this<LayerShellPopups> {
    Q_OBJECT
public:
    // Null when there is no Wayland display or its compositor has no layer shell.
    static std::shared_ptr<LayerShellPopups> connect();
    ~LayerShellPopups() override;
    LayerShellPopups(const LayerShellPopups&) = delete;
    LayerShellPopups& operator=(const LayerShellPopups&) = delete;

    std::unique_ptr<PopupSurface> create() override;

    wl_display* display() const { return m_display; }
    wl_compositor* compositor() const { return m_compositor; }
    wl_shm* shm() const { return m_shm; }
    zwlr_layer_shell_v1* layerShell() const { return m_layerShell; }

    // Registry callback.
    void addGlobal(wl_registry* registry, std::uint32_t name, const char* interface);

private:
    explicit LayerShellPopups(wl_display* display);
    void readEvents();

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    QSocketNotifier* m_events = nullptr;
};

} // namespace kavindo
