// The charging-software monitor: keeps the caller's bindings, the receiver of
// the notifications and the pause switch; the desktop is watched by a backend
// (MonitorBackend.h).
#include "tarvik.h"

#include "MonitorBackend.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_mutex;
const unsigned char* g_records = nullptr;
std::int32_t g_count = 0;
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

// The bound records as they are now; none while paused, so that the backend
// spends nothing on presses that are not reported.
std::vector<tarvik::Binding> CurrentBindings()
{
    std::lock_guard lock(g_mutex);
    std::vector<tarvik::Binding> bindings;
    if (g_paused || !g_records)
        return bindings;
    for (std::int32_t i = 0; i < g_count; ++i) {
        const unsigned char* record = g_records + static_cast<std::size_t>(i) * TARVIK_BINDING_SIZE;
        tarvik::Binding binding;
        binding.caption.assign(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record),
                                                                              TARVIK_CAPTION_SIZE));
        binding.buttonId = ReadU32(record + 116);
        binding.amountId = ReadU32(record + 120);
        binding.number = static_cast<std::int32_t>(ReadU32(record + 124));
        if (binding.buttonId != 0 && binding.amountId != 0)
            bindings.push_back(std::move(binding));
    }
    return bindings;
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

} // namespace

extern "C" {

TARVIK_EXTERN std::int32_t SetTarget(const void* records, std::int32_t count)
{
    std::lock_guard lock(g_mutex);
    g_records = static_cast<const unsigned char*>(records);
    g_count = records && count > 0 ? count : 0;
    return 1;
}

TARVIK_EXTERN std::int32_t StartHook(TarvikNotify notify, void* context)
{
    {
        std::lock_guard lock(g_mutex);
        g_notify = notify;
        g_context = context;
        if (g_backend)
            return 1;
    }
    auto backend = tarvik::CreateAtspiBackend();
    std::string error;
    if (!backend->start(CurrentBindings, Report, error)) {
        std::fprintf(stderr, "Tarvik: the charging program cannot be watched: %s\n", error.c_str());
        return 0;
    }
    std::lock_guard lock(g_mutex);
    g_backend = std::move(backend);
    return 1;
}

TARVIK_EXTERN std::int32_t PauseHook(void)
{
    std::lock_guard lock(g_mutex);
    g_paused = true;
    return 1;
}

TARVIK_EXTERN std::int32_t ContinueHook(void)
{
    std::lock_guard lock(g_mutex);
    g_paused = false;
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
