#include "reader/ReaderLibraryCheck.h"

#include "core/LoadSettings.h"
#include "reader/ReaderLibrary.h"
#include "trelmo.h"

#include <dlfcn.h>

namespace kavindo {

namespace {

using ReportFunction = std::int32_t (*)(char*, std::int32_t);

std::string LibraryFile()
{
    const std::string path = ReaderLibraryPath();
    return path.empty() ? "(unknown)" : path;
}

} // namespace

std::string ReaderLibraryCheck()
{
    std::string text = "reader library: " + LibraryFile() + "\n";
    const auto report = reinterpret_cast<ReportFunction>(dlsym(RTLD_DEFAULT, "RWD_Report"));
    if (!report)
        return text;
    Settings settings;
    ButtonBindings bindings{};
    LoadSettings(settings, bindings);
    SetFirstRwd(settings.FirstRwd);
    RWD_Open();
    char line[1024] = {};
    report(line, sizeof line);
    RWD_Close();
    return text + "reader: " + line + "\n";
}

} // namespace kavindo
