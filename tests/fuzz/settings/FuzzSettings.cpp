// libFuzzer target for the settings file and the key file, both INI files of
// Windows semantics: any bytes are loaded as the program loads them, read,
// changed and written back. Built and run by scripts/fuzz.sh.
#include "core/ButtonBinding.h"
#include "core/IniDocument.h"
#include "core/LoadSettings.h"
#include "core/ScrambleText.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SiteKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kavindo;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The settings name the key file in the system folder: none is there.
    setenv("KAVINDO_SYSTEM_DIR", "/nonexistent/kavindo-fuzz", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    IniDocument file = IniDocument::FromText("DozeVO.Ini", bytes);

    Settings settings;
    ButtonBindings bindings{};
    std::vector<std::string> warnings;
    LoadSettings(file, settings, bindings, &warnings);
    (void)SettingsFileNotices(file);

    // The same bytes as the key file, and its table on the scrambled values.
    const SiteKeys keys = SiteKeysFrom(file);
    for (const char* key : {"DBUSER", "DBPWD", "RegCode", "SERVER", "USER", "CODE"}) {
        std::string plain;
        ScrambleText(file.read(kSectionAutoInput, key), ScrambleDirection::Unscramble, plain, keys.scrambleTable);
    }

    if (!file.usable())
        return 0;
    // Every line not changed is written back byte for byte ...
    if (file.text() != bytes)
        std::abort();
    // ... and a value set reads back as set.
    file.set(kSectionAutoInput, "TimeSpan", "700");
    file.set("Fuzz", "New", "a=b");
    if (file.read(kSectionAutoInput, "TimeSpan") != "700" || file.read("Fuzz", "New") != "a=b")
        std::abort();
    return 0;
}
