#include "AccessibleTree.h"

#include <string_view>
#include <vector>

namespace tarvik::atspi {

namespace {

// Bounds of a walk up another program's tree.
constexpr int kMaxDepth = 32;

std::string TakeString(gchar* text)
{
    std::string value = text ? text : "";
    g_free(text);
    return value;
}

bool Succeeded(GError* error)
{
    if (!error)
        return true;
    g_error_free(error);
    return false;
}

} // namespace

Accessible ApplicationOf(pid_t pid)
{
    Accessible desktop(atspi_get_desktop(0));
    const int count = ChildCount(desktop.get());
    for (int i = 0; i < count; ++i) {
        Accessible application = ChildAt(desktop.get(), i);
        if (application && atspi_accessible_get_process_id(application.get(), nullptr) == static_cast<guint>(pid))
            return application;
    }
    return nullptr;
}

Accessible ChildAt(AtspiAccessible* parent, int index)
{
    return Accessible(parent && index >= 0 ? atspi_accessible_get_child_at_index(parent, index, nullptr) : nullptr);
}

int ChildCount(AtspiAccessible* parent)
{
    return parent ? atspi_accessible_get_child_count(parent, nullptr) : 0;
}

int IndexInParent(AtspiAccessible* object)
{
    GError* error = nullptr;
    const int index = atspi_accessible_get_index_in_parent(object, &error);
    return Succeeded(error) ? index : -1;
}

std::string Name(AtspiAccessible* object)
{
    return TakeString(atspi_accessible_get_name(object, nullptr));
}

std::string RoleName(AtspiAccessible* object)
{
    return TakeString(atspi_accessible_get_role_name(object, nullptr));
}

bool IsPushButton(AtspiAccessible* object)
{
    return atspi_accessible_get_role(object, nullptr) == ATSPI_ROLE_PUSH_BUTTON;
}

bool HasState(AtspiAccessible* object, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (!states)
        return false;
    const bool contains = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return contains;
}

std::optional<Rect> ScreenExtents(AtspiAccessible* object)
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

std::string ObjectKey(AtspiAccessible* object)
{
    const AtspiObject* remote = ATSPI_OBJECT(object);
    if (!remote->app || !remote->app->bus_name || !remote->path)
        return {};
    return std::string(remote->app->bus_name) + remote->path;
}

std::optional<std::string> Contents(AtspiAccessible* object)
{
    AtspiText* text = atspi_accessible_get_text_iface(object);
    if (!text)
        return std::nullopt;
    GError* error = nullptr;
    gchar* value = atspi_text_get_text(text, 0, -1, &error);
    g_object_unref(text);
    if (!Succeeded(error))
        return std::nullopt;
    return TakeString(value);
}

std::string ShownText(AtspiAccessible* object)
{
    switch (atspi_accessible_get_role(object, nullptr)) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_SPIN_BUTTON:
    case ATSPI_ROLE_PASSWORD_TEXT:
        return Contents(object).value_or(std::string());
    default:
        return Name(object);
    }
}

Accessible FollowPath(AtspiAccessible* window, const std::string& path)
{
    if (!window || path.empty())
        return nullptr;
    Accessible node(static_cast<AtspiAccessible*>(g_object_ref(window)));
    std::string_view rest = path;
    while (node && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string step(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (step.empty() || step.find_first_not_of("0123456789") != std::string::npos || step.size() > 6)
            return nullptr;
        node = ChildAt(node.get(), std::stoi(step));
    }
    return node;
}

Accessible WindowTitled(AtspiAccessible* application, const std::string& title)
{
    const int count = ChildCount(application);
    for (int i = 0; i < count; ++i) {
        Accessible window = ChildAt(application, i);
        if (window && Name(window.get()) == title)
            return window;
    }
    return nullptr;
}

bool InWebPage(AtspiAccessible* object)
{
    Accessible node(atspi_accessible_get_parent(object, nullptr));
    for (int depth = 0; node && depth < kMaxDepth; ++depth) {
        if (atspi_accessible_get_role(node.get(), nullptr) == ATSPI_ROLE_DOCUMENT_WEB)
            return true;
        node = Accessible(atspi_accessible_get_parent(node.get(), nullptr));
    }
    return false;
}

Accessible InnermostAt(AtspiAccessible* application, int x, int y)
{
    Accessible found;
    const auto contains = [x, y](AtspiAccessible* object) {
        const auto extents = ScreenExtents(object);
        return extents && extents->contains(x, y) && HasState(object, ATSPI_STATE_SHOWING);
    };
    const int windows = ChildCount(application);
    for (int i = 0; i < windows && !found; ++i) {
        Accessible window = ChildAt(application, i);
        if (window && contains(window.get()))
            found = std::move(window);
    }
    for (int depth = 0; found && depth < kMaxDepth; ++depth) {
        Accessible inner;
        const int children = ChildCount(found.get());
        for (int i = 0; i < children && !inner; ++i) {
            Accessible child = ChildAt(found.get(), i);
            if (child && contains(child.get()))
                inner = std::move(child);
        }
        if (!inner)
            break;
        found = std::move(inner);
    }
    return found;
}

std::optional<Locator> LocatorOf(AtspiAccessible* object)
{
    std::vector<int> indexes;
    Accessible node(static_cast<AtspiAccessible*>(g_object_ref(object)));
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Accessible parent(atspi_accessible_get_parent(node.get(), nullptr));
        if (!parent)
            return std::nullopt;
        if (atspi_accessible_get_role(parent.get(), nullptr) == ATSPI_ROLE_APPLICATION) {
            if (indexes.empty())
                return std::nullopt;
            Locator locator{Name(parent.get()), Name(node.get()), {}, RoleName(object)};
            for (auto index = indexes.rbegin(); index != indexes.rend(); ++index)
                locator.path += (locator.path.empty() ? "" : "/") + std::to_string(*index);
            return locator;
        }
        const int index = IndexInParent(node.get());
        if (index < 0)
            return std::nullopt;
        indexes.push_back(index);
        node = std::move(parent);
    }
    return std::nullopt;
}

} // namespace tarvik::atspi
