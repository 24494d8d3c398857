#pragma once

#include "core/ButtonBinding.h"
#include "core/ControlPicker.h"
#include "core/LibraryOnFirstUse.h"

#include <cstdint>
#include <string>
#include <string_view>

class QObject;

namespace kavindo {

// Shown by the main window when the monitor library cannot be loaded; it names
// this library, not the card reader's.
inline constexpr std::string_view kMessageTarvikLoadFailed = "装载扣款软件监控动态库libTarvik.so失败！";

// The charging-software monitor library, bound by name on its first use for
// the life of the main window: settings without automatic deduction load it
// only when the window picker asks for a control. Calls through an operation
// that is not bound are skipped; a skipped StartHook counts as not started.
// Pausing, continuing and stopping a library never loaded are skipped too:
// nothing of it runs. It also answers the window picker:
// the library describes the controls it will recognise again.
class MonitorLibrary : public ControlPicker {
public:
    static constexpr const char* kLibraryName = "libTarvik.so";

    // A bare name is looked for in the program's own folder first, then in the
    // system's library search order; a name with a "/" is used as it is.
    explicit MonitorLibrary(const std::string& libraryName = kLibraryName);
    ~MonitorLibrary() override;
    MonitorLibrary(const MonitorLibrary&) = delete;
    MonitorLibrary& operator=(const MonitorLibrary&) = delete;

    bool loaded() const { return m_library.load(); }
    const std::string& loadError() const { return m_library.loadError(); }

    // The library takes a copy of the records and then of their locators.
    void SetTarget(const ButtonBindings& bindings);
    void SetLocators(const BindingLocators& locators);
    // Presses of bound buttons then reach receiver as queued HookNotifyEvents,
    // on the receiver's thread, until StopHook. True when watching.
    bool StartHook(QObject* receiver);
    void PauseHook();
    void ContinueHook();
    void StopHook();

    bool PickControl(int x, int y, PickedControl& control, std::string& reason) override;

private:
    using SetTargetFunction = std::int32_t (*)(const void*, std::int32_t);
    using NotifyFunction = void (*)(void*, std::int32_t, std::uint64_t, const char*);
    using StartHookFunction = std::int32_t (*)(NotifyFunction, void*);
    using PlainFunction = std::int32_t (*)();
    using SetLocatorsFunction = std::int32_t (*)(const void*, std::int32_t);
    using PickControlFunction = std::int32_t (*)(std::int32_t, std::int32_t, void*, char*, std::int32_t);

    static void Notify(void* receiver, std::int32_t bindingNumber, std::uint64_t window, const char* amountText);
    void bind(void* module);

    StartHookFunction m_startHook = nullptr;
    SetTargetFunction m_setTarget = nullptr;
    PlainFunction m_stopHook = nullptr;
    PlainFunction m_pauseHook = nullptr;
    PlainFunction m_continueHook = nullptr;
    SetLocatorsFunction m_setLocators = nullptr;
    PickControlFunction m_pickControl = nullptr;
    LibraryOnFirstUse m_library;
};

} // namespace kavindo
