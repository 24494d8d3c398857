#include "platform/wayland/LayerShellPopup.h"

#include "platform/wayland/LayerShellPopups.h"

#include "platform/wayland/LayerShellProtocol.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace kavindo {

namespace {

constexpr char kNamespace[] = "kavindo";

void OnConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t)
{
    static_cast<LayerShellPopup*>(data)->configured(serial);
}

void OnClosed(void* data, zwlr_layer_surface_v1*)
{
    static_cast<LayerShellPopup*>(data)->closed();
}

const zwlr_layer_surface_v1_listener kLayerListener = {OnConfigure, OnClosed};

void OnRelease(void* data, wl_buffer* buffer)
{
    static_cast<LayerShellPopup*>(data)->released(buffer);
}

const wl_buffer_listener kBufferListener = {OnRelease};

} // namespace

LayerShellPopup::LayerShellPopup(std::shared_ptr<LayerShellPopups> connection)
    : m_connection(std::move(connection))
{
}

LayerShellPopup::~LayerShellPopup()
{
    hide();
    for (wl_buffer* buffer : m_buffers)
        wl_buffer_destroy(buffer);
    wl_display_flush(m_connection->display());
}

void LayerShellPopup::show(const std::uint8_t* pixels, int width, int height, int stride, int x, int y)
{
    // Another size or place is another surface: the first configure sets both.
    if (m_layer && (width != m_width || height != m_height || x != m_x || y != m_y))
        hide();
    if (!m_layer && !map(width, height, x, y))
        return;
    wl_buffer* buffer = bufferWith(pixels, width, height, stride);
    if (!buffer)
        return;
    wl_surface_attach(m_surface, buffer, 0, 0);
    wl_surface_damage(m_surface, 0, 0, width, height);
    wl_surface_commit(m_surface);
    wl_display_flush(m_connection->display());
}

bool LayerShellPopup::map(int width, int height, int x, int y)
{
    wl_display* display = m_connection->display();
    m_surface = wl_compositor_create_surface(m_connection->compositor());
    wl_region* nothing = wl_compositor_create_region(m_connection->compositor());
    wl_surface_set_input_region(m_surface, nothing);
    wl_region_destroy(nothing);
    m_layer = zwlr_layer_shell_v1_get_layer_surface(m_connection->layerShell(), m_surface, nullptr,
                                                    ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
    zwlr_layer_surface_v1_add_listener(m_layer, &kLayerListener, this);
    zwlr_layer_surface_v1_set_size(m_layer, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    zwlr_layer_surface_v1_set_anchor(m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_margin(m_layer, y, 0, 0, x);
    // Placed on the whole output, panels or not, as the window is on X11.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, 0);
    m_configured = false;
    wl_surface_commit(m_surface);
    // The first configure answers the commit; no picture may go before it.
    if (wl_display_roundtrip(display) < 0 || !m_configured) {
        hide();
        return false;
    }
    m_width = width;
    m_height = height;
    m_x = x;
    m_y = y;
    return true;
}

wl_buffer* LayerShellPopup::bufferWith(const std::uint8_t* pixels, int width, int height, int stride)
{
    const int bufferStride = width * 4;
    const std::size_t size = static_cast<std::size_t>(bufferStride) * static_cast<std::size_t>(height);
    const int fd = ::memfd_create("kavindo-popup", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    for (int row = 0; row < height; ++row)
        std::memcpy(static_cast<std::uint8_t*>(memory) + row * bufferStride, pixels + row * stride,
                    static_cast<std::size_t>(bufferStride));
    ::munmap(memory, size);
    wl_shm_pool* pool = wl_shm_create_pool(m_connection->shm(), fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, bufferStride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    wl_buffer_add_listener(buffer, &kBufferListener, this);
    m_buffers.push_back(buffer);
    return buffer;
}

void LayerShellPopup::hide()
{
    if (m_layer)
        zwlr_layer_surface_v1_destroy(m_layer);
    if (m_surface)
        wl_surface_destroy(m_surface);
    m_layer = nullptr;
    m_surface = nullptr;
    m_configured = false;
    wl_display_flush(m_connection->display());
}

void LayerShellPopup::configured(std::uint32_t serial)
{
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
    m_configured = true;
}

// The compositor took the surface away (its output went): the next picture
// makes a new one.
void LayerShellPopup::closed()
{
    hide();
}

void LayerShellPopup::released(wl_buffer* buffer)
{
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
    wl_buffer_destroy(buffer);
}

} // namespace kavindo
