// Watching an X11 desktop. AT-SPI lists the other program's buttons and reads
// its amount box, but sends no event when a button is pressed; the press is
// seen in XInput2 raw button events on the root window (no grab, so the other
// program gets its click as always) and hit-tested against the bound buttons.
#include "MonitorBackend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <atspi/atspi.h>
#include <glib-unix.h>

#include <future>
#include <thread>

namespace tarvik {

namespace {

constexpr int kLeftButton = 1;
// Bounds of the search through another program's controls.
constexpr int kMaxDepth = 16;
constexpr int kMaxNodes = 4000;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

template <class T>
struct GObjectRef {
    explicit GObjectRef(T* object = nullptr) : p(object) {}
    ~GObjectRef() { if (p) g_object_unref(p); }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    T* p;
};

std::string TakeString(gchar* text)
{
    std::string value = text ? text : "";
    g_free(text);
    return value;
}

// A bound button found under the pointer when the press began.
struct PendingPress {
    Press press;
    Rect extents;
};

class AtspiBackend : public MonitorBackend {
public:
    ~AtspiBackend() override { stop(); }

    bool start(BindingSource bindings, Reporter report, std::string& error) override
    {
        m_bindings = std::move(bindings);
        m_report = std::move(report);
        std::promise<std::string> started;
        std::future<std::string> result = started.get_future();
        m_thread = std::thread([this, &started] { run(started); });
        error = result.get();
        if (!error.empty()) {
            m_thread.join();
            return false;
        }
        return true;
    }

    void stop() override
    {
        if (!m_thread.joinable())
            return;
        g_main_context_invoke(m_context, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, m_loop);
        m_thread.join();
    }

private:
    // The monitor's thread: its own main context, so that AT-SPI's messages are
    // handled here and never on a main loop of the program that loaded us.
    void run(std::promise<std::string>& started)
    {
        m_context = g_main_context_new();
        g_main_context_push_thread_default(m_context);
        m_loop = g_main_loop_new(m_context, FALSE);
        std::string error = prepare();
        if (!error.empty()) {
            cleanUp();
            started.set_value(error);
            return;
        }
        GSource* source = g_unix_fd_source_new(ConnectionNumber(m_display), G_IO_IN);
        GUnixFDSourceFunc onInput = [](gint, GIOCondition, gpointer self) -> gboolean {
            static_cast<AtspiBackend*>(self)->readEvents();
            return G_SOURCE_CONTINUE;
        };
        g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(onInput)), this,
                              nullptr);
        g_source_attach(source, m_context);
        started.set_value({});
        readEvents();
        g_main_loop_run(m_loop);
        g_source_destroy(source);
        g_source_unref(source);
        cleanUp();
    }

    std::string prepare()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return "no X display (a Wayland session without X cannot be watched)";
        int event = 0, error = 0;
        if (!XQueryExtension(m_display, "XInputExtension", &m_xiOpcode, &event, &error))
            return "the X server has no XInput extension";
        // From 2.1 on, raw events reach the root window during grabs too: the
        // release of a click comes while the clicked program holds the pointer.
        int major = 2, minor = 2;
        if (XIQueryVersion(m_display, &major, &minor) != Success || (major == 2 && minor < 1))
            return "the X server has no XInput 2.1";
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
        XFlush(m_display);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);

        // Once per process: the library's types cannot be registered twice.
        if (atspi_init() < 0)
            return "the accessibility bus cannot be reached";
        atspi_set_main_context(m_context);
        GObjectRef<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop.p)
            return "the accessibility bus lists no desktop";
        return {};
    }

    void cleanUp()
    {
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    void readEvents()
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode || !XGetEventData(m_display, cookie))
                continue;
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            if (raw->detail == kLeftButton) {
                if (cookie->evtype == XI_RawButtonPress)
                    onPress();
                else if (cookie->evtype == XI_RawButtonRelease)
                    onRelease();
            }
            XFreeEventData(m_display, cookie);
        }
    }

    bool pointer(int& x, int& y, Window& child)
    {
        Window root = 0;
        int wx = 0, wy = 0;
        unsigned int buttons = 0;
        return XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &wx, &wy, &buttons);
    }

    // The top-level window under the pointer that names its process. AT-SPI's
    // own hit test ignores stacking: two overlapping programs would both answer.
    std::optional<std::pair<Window, unsigned long>> windowUnderPointer(int x, int y, Window window)
    {
        const Window root = DefaultRootWindow(m_display);
        for (int depth = 0; window && depth < 8; ++depth) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                   &after, &data) == Success && data) {
                const unsigned long pid = count == 1 && format == 32 ? *reinterpret_cast<unsigned long*>(data) : 0;
                XFree(data);
                if (pid)
                    return std::make_pair(window, pid);
            }
            int wx = 0, wy = 0;
            Window child = 0;
            if (!XTranslateCoordinates(m_display, root, window, x, y, &wx, &wy, &child))
                return std::nullopt;
            window = child;
        }
        return std::nullopt;
    }

    void onPress()
    {
        m_pending.reset();
        const std::vector<Binding> bindings = m_bindings();
        int x = 0, y = 0;
        Window child = 0;
        if (bindings.empty() || !pointer(x, y, child))
            return;
        const auto window = windowUnderPointer(x, y, child);
        if (!window)
            return;
        GObjectRef<AtspiAccessible> desktop(atspi_get_desktop(0));
        const gint apps = atspi_accessible_get_child_count(desktop.p, nullptr);
        for (gint i = 0; i < apps && !m_pending; ++i) {
            GObjectRef<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.p, i, nullptr));
            if (app.p && atspi_accessible_get_process_id(app.p, nullptr) == window->second) {
                int nodes = 0;
                search(app.p, bindings, x, y, 0, nodes);
            }
        }
        if (m_pending)
            m_pending->press.window = window->first;
    }

    void onRelease()
    {
        if (!m_pending)
            return;
        const PendingPress pending = std::move(*m_pending);
        m_pending.reset();
        int x = 0, y = 0;
        Window child = 0;
        // Pressed on the button and released beside it: no click.
        if (pointer(x, y, child) && pending.extents.contains(x, y))
            m_report(pending.press);
    }

    void search(AtspiAccessible* node, const std::vector<Binding>& bindings, int x, int y, int depth, int& nodes)
    {
        if (depth > kMaxDepth || ++nodes > kMaxNodes || m_pending)
            return;
        if (atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_PUSH_BUTTON)
            match(node, bindings, x, y);
        const gint children = atspi_accessible_get_child_count(node, nullptr);
        for (gint i = 0; i < children && !m_pending; ++i) {
            GObjectRef<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, nullptr));
            if (child.p)
                search(child.p, bindings, x, y, depth + 1, nodes);
        }
    }

    void match(AtspiAccessible* button, const std::vector<Binding>& bindings, int x, int y)
    {
        const std::string caption = TakeString(atspi_accessible_get_name(button, nullptr));
        const gint index = atspi_accessible_get_index_in_parent(button, nullptr);
        for (const Binding& binding : bindings) {
            if (binding.caption != caption || static_cast<gint>(binding.buttonId) != index + 1)
                continue;
            const std::optional<Rect> extents = screenExtents(button);
            if (!extents || !extents->contains(x, y))
                continue;
            m_pending = PendingPress{{binding.number, 0, amountBeside(button, binding.amountId)}, *extents};
            return;
        }
    }

    static std::optional<Rect> screenExtents(AtspiAccessible* object)
    {
        AtspiComponent* component = atspi_accessible_get_component_iface(object);
        if (!component)
            return std::nullopt;
        AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
        g_object_unref(component);
        if (!rect)
            return std::nullopt;
        const Rect result{rect->x, rect->y, rect->width, rect->height};
        g_free(rect);
        return result;
    }

    // The text of the amount box among the button's siblings, read now: the
    // program's own charge may clear it as soon as the button is released.
    static std::optional<std::string> amountBeside(AtspiAccessible* button, std::uint32_t amountId)
    {
        GObjectRef<AtspiAccessible> parent(atspi_accessible_get_parent(button, nullptr));
        if (!parent.p)
            return std::nullopt;
        GObjectRef<AtspiAccessible> box(
            atspi_accessible_get_child_at_index(parent.p, static_cast<gint>(amountId) - 1, nullptr));
        if (!box.p)
            return std::nullopt;
        AtspiText* text = atspi_accessible_get_text_iface(box.p);
        if (!text)
            return std::nullopt;
        GError* error = nullptr;
        gchar* value = atspi_text_get_text(text, 0, -1, &error);
        g_object_unref(text);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        return TakeString(value);
    }

    BindingSource m_bindings;
    Reporter m_report;
    std::thread m_thread;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    Display* m_display = nullptr;
    int m_xiOpcode = 0;
    Atom m_pidAtom = 0;
    std::optional<PendingPress> m_pending;
};

} // namespace

std::unique_ptr<MonitorBackend> CreateAtspiBackend()
{
    return std::make_unique<AtspiBackend>();
}

} // namespace tarvik
