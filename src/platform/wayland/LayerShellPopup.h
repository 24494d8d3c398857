#pragma once

#include "platform/PopupSurface.h"

#include <cstdint>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace kavindo {

class LayerShellPopups;

// One picture as an overlay layer surface: anchored to the top-left corner of
// the output the compositor chooses, at the picture's place by its margins,
// without keyboard interactivity and with no input region, so that neither
// keys nor clicks are taken from the window under it. Every picture goes in a
// buffer of its own, given up when the compositor releases it.
class LayerShellPopup : public PopupSurface {
public:
    explicit LayerShellPopup(std::shared_ptr<LayerShellPopups> connection);
    ~LayerShellPopup() override;
    LayerShellPopup(const LayerShellPopup&) = delete;
    LayerShellPopup& operator=(const LayerShellPopup&) = delete;

    void show(const std::uint8_t* pixels, int width, int height, int stride, int x, int y) override;
    void hide() override;

    // Layer surface and buffer callbacks.
    void configured(std::uint32_t serial);
    void closed();
    void released(wl_buffer* buffer);

private:
    bool map(int width, int height, int x, int y);
    wl_buffer* bufferWith(const std::uint8_t* pixels, int width, int height, int stride);

    std::shared_ptr<LayerShellPopups> m_connection;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layer = nullptr;
    bool m_configured = false;
    int m_width = 0;
    int m_height = 0;
    int m_x = 0;
    int m_y = 0;
    std::vector<wl_buffer*> m_buffers; // not yet released by the compositor
};

} // namespace kavindo
