#include "app/MonitorBindingCheck.h"

#include "app/MonitorLibrary.h"
#include "common/Utf8.h"
#include "common/WineProcesses.h"
#include "core/ControlLocator.h"
#include "core/LoadSettings.h"
#include "core/LoadableLibrary.h"
#include "core/SettingsFile.h"

#include <cstdlib>
#include <filesystem>

namespace kavindo {

namespace {

// The prefix the helper would run in: the running program's, else the one a
// program started here now would get.
std::string PrefixFor(const std::string& program, std::string& whose)
{
    if (const std::optional<pid_t> pid = wine::FindProgram(program)) {
        whose = "the running program's";
        return wine::PrefixOf(*pid);
    }
    whose = "the default, as the program does not run now";
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.wine";
}

std::string WineLine(const ControlLocator& button)
{
    const std::string what = "Windows program " + button.program + " under Wine, window \"" + button.window + "\": ";
    const std::string wineCommand = wine::WineCommand();
    if (wineCommand.empty())
        return what + "the helper cannot be started: Wine is not installed";
    const std::filesystem::path library = LibraryPath(MonitorLibrary::kLibraryName);
    if (!library.has_parent_path() || wine::HelperIn(library.parent_path().string() + "/").empty())
        return what + "the helper cannot be started: tarvik-wine-helper.exe and tarvik-wine-hook.dll are not beside " +
               library.string();
    std::string whose;
    const std::string prefix = PrefixFor(button.program, whose);
    std::error_code error;
    if (!std::filesystem::exists(prefix + "/system.reg", error))
        return what + "the helper cannot be started: no Wine prefix at " + prefix + " (" + whose + ")";
    return what + "the helper can be started (" + wineCommand + ", prefix " + prefix + ": " + whose + ")";
}

} // namespace

std::string MonitorBindingCheck()
{
    Settings settings;
    ButtonBindings bindings{};
    LoadSettings(settings, bindings);
    BindingLocators locators{};
    LoadBindingLocators(LoadSettingsFile(), locators);
    std::string text;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        if (bindings[i].amountId == 0)
            continue;
        const ControlLocator& button = locators[i].button;
        text += "monitor binding " + std::to_string(i) + " (" + std::string(FieldText(bindings[i].caption)) + "): " +
                (wine::IsWindowsProgramName(button.program) ? WineLine(button)
                                                            : "accessibility binding, watched over AT-SPI") +
                "\n";
    }
    return text;
}

} // namespace kavindo
