// The charging-software monitor: keeps a copy of the caller's bindings, the
// receiver of the notifications and the pause switch, and hands the bindings in
// force to the backend that watches the desktop (MonitorBackend.h).
#include "tarvik.h"

#include "MonitorBackend.h"
#include "common/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_mutex;
std::vector<tarvik::Binding> g_bindings; // every record, bound or not, in the caller's order
TarvikNotify g_notify = nullptr;
void* g_context = nullptr;
bool g_paused = false;
std::unique_ptr<tarvik::MonitorBackend> g_backend;

std::uint32_t ReadU32(const unsigned char* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

using kavindo::CopyToField;
using kavindo::FieldText;

tarvik::Locator FromC(const TarvikLocator& locator)
{
    return {std::string(FieldText(locator.program)), std::string(FieldText(locator.window)),
            std::string(FieldText(locator.path)), std::string(FieldText(locator.role))};
}

void ToC(const tarvik::Locator& locator, TarvikLocator& out)
{
    CopyToField(out.program, locator.program);
    CopyToField(out.window, locator.window);
    CopyToField(out.path, locator.path);
    CopyToField(out.role, locator.role);
}

// The bound records as they are now; none while paused, so that the backend
// spends nothing on presses that are not reported. Called with g_mutex held.
std::vector<tarvik::Binding> CurrentBindings()
{
    std::vector<tarvik::Binding> bound;
    if (g_paused)
        return bound;
    std::copy_if(g_bindings.begin(), g_bindings.end(), std::back_inserter(bound),
                 [](const tarvik::Binding& binding) { return binding.buttonId != 0 && binding.amountId != 0; });
    return bound;
}

void Report(const tarvik::Press& press)
{
    TarvikNotify notify = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (g_paused)
            return;
        notify = g_notify;
        context = g_context;
    }
    if (notify)
        notify(context, press.bindingNumber, press.window, press.amountText ? press.amountText->c_str() : nullptr);
}

// Tells the backend what to watch for now. Not under g_mutex: the backend
// waits for its monitor, whose reports take that lock. Calls come from one
// thread of the caller, so they do not overtake each other.
void HandOnBindings()
{
    tarvik::MonitorBackend* backend = nullptr;
    std::vector<tarvik::Binding> bindings;
    {
        std::lock_guard lock(g_mutex);
        backend = g_backend.get();
        bindings = CurrentBindings();
    }
    if (backend)
        backend->setBindings(bindings);
}

// The backend, started on first use by StartHook or PickControl.
tarvik::MonitorBackend* Backend(std::string& error)
{
    {
        std::lock_guard lock(g_mutex);
        if (g_backend)
            return g_backend.get();
    }
    auto backend = tarvik::CreateMonitorProcess();
    if (!backend->start(Report, error))
        return nullptr;
    tarvik::MonitorBackend* started = backend.get();
    {
        std::lock_guard lock(g_mutex);
        g_backend = std::move(backend);
    }
    HandOnBindings();
    return started;
}

} // namespace

extern "C" {

TARVIK_EXTERN std::int32_t SetTarget(const void* records, std::int32_t count)
{
    std::vector<tarvik::Binding> bindings;
    for (std::int32_t i = 0; records && i < count; ++i) {
        const auto* record = static_cast<const unsigned char*>(records) + static_cast<std::size_t>(i) * TARVIK_BINDING_SIZE;
        tarvik::Binding binding;
        binding.caption.assign(reinterpret_cast<const char*>(record),
                               strnlen(reinterpret_cast<const char*>(record), TARVIK_CAPTION_SIZE));
        binding.buttonId = ReadU32(record + 116);
        binding.amountId = ReadU32(record + 120);
        binding.number = static_cast<std::int32_t>(ReadU32(record + 124));
        bindings.push_back(std::move(binding));
    }
    {
        std::lock_guard lock(g_mutex);
        g_bindings = std::move(bindings);
    }
    HandOnBindings();
    return 1;
}

TARVIK_EXTERN std::int32_t SetLocators(const TarvikBindingLocator* locators, std::int32_t count)
{
    {
        std::lock_guard lock(g_mutex);
        for (std::size_t i = 0; i < g_bindings.size(); ++i) {
            const bool given = locators && static_cast<std::int32_t>(i) < count;
            g_bindings[i].button = given ? FromC(locators[i].button) : tarvik::Locator{};
            g_bindings[i].amount = given ? FromC(locators[i].amount) : tarvik::Locator{};
        }
    }
    HandOnBindings();
    return 1;
}

TARVIK_EXTERN std::int32_t StartHook(TarvikNotify notify, void* context)
{
    {
        std::lock_guard lock(g_mutex);
        g_notify = notify;
        g_context = context;
    }
    std::string error;
    if (!Backend(error)) {
        std::fprintf(stderr, "Tarvik: the charging program cannot be watched: %s\n", error.c_str());
        return 0;
    }
    return 1;
}

TARVIK_EXTERN std::int32_t PickControl(std::int32_t x, std::int32_t y, TarvikControl* control, char* reason,
                                       std::int32_t reasonSize)
{
    std::string why;
    // The backend lives until StopHook, which comes from this same thread.
    tarvik::MonitorBackend* backend = Backend(why);
    std::optional<tarvik::Control> found = backend ? backend->pick(x, y, why) : std::nullopt;
    if (found && control) {
        control->id = found->id;
        CopyToField(control->text, found->text);
        ToC(found->locator, control->locator);
        return 1;
    }
    if (reason && reasonSize > 0)
        std::snprintf(reason, static_cast<std::size_t>(reasonSize), "%s", why.c_str());
    return 0;
}

TARVIK_EXTERN std::int32_t PauseHook(void)
{
    {
        std::lock_guard lock(g_mutex);
        g_paused = true;
    }
    HandOnBindings();
    return 1;
}

TARVIK_EXTERN std::int32_t ContinueHook(void)
{
    {
        std::lock_guard lock(g_mutex);
        g_paused = false;
    }
    HandOnBindings();
    return 1;
}

TARVIK_EXTERN std::int32_t StopHook(void)
{
    std::unique_ptr<tarvik::MonitorBackend> backend;
    {
        std::lock_guard lock(g_mutex);
        backend = std::move(g_backend);
        g_notify = nullptr;
        g_context = nullptr;
    }
    if (backend)
        backend->stop();
    return 1;
}

} // extern "C"
