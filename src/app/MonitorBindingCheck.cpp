#include "app/MonitorBindingCheck.h"

#include "app/AccessibilityBus.h"
#include "app/MonitorLibrary.h"
#include "common/Utf8.h"
#include "common/WineProcesses.h"
#include "core/ControlLocator.h"
#include "core/LoadSettings.h"
#include "core/LoadableLibrary.h"
#include "core/SettingsFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace kavindo {

namespace {

// The prefix the helper would run in: the running program's, else the one a
// program started here now would get.
std::string PrefixFor(std::optional<pid_t> program, std::string& whose)
{
    if (program) {
        whose = "the running program's";
        return wine::PrefixOf(*program);
    }
    whose = "the default, as the program does not run now";
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.wine";
}

std::string MissingHelper(wine::Bitness bits, const std::filesystem::path& library)
{
    const wine::HelperFiles files = wine::HelperFilesFor(bits);
    return files.program + " and " + files.hookLibrary + " are not beside " + library.string();
}

// What keeps a 32-bit program from being watched; empty when nothing does.
std::string Why32BitCannot(const std::string& folder, const std::filesystem::path& library)
{
    if (wine::HelperIn(folder, wine::Bitness::Bits32).empty())
        return MissingHelper(wine::Bitness::Bits32, library);
    if (!wine::Runs32BitPrograms())
        return "32-bit Wine (Debian's wine32:i386) is not installed, or this kernel does not run 32-bit programs";
    return {};
}

// The helper for the running program's word size; for a program that does
// not run, the 64-bit one, and what a 32-bit program would lack.
std::string WineLine(const ControlLocator& button)
{
    const std::string what = "Windows program " + button.program + " under Wine, window \"" + button.window + "\": ";
    const std::string wineCommand = wine::WineCommand();
    if (wineCommand.empty())
        return what + "the helper cannot be started: Wine is not installed";
    const std::filesystem::path library = LibraryPath(MonitorLibrary::kLibraryName);
    const std::string folder = library.has_parent_path() ? library.parent_path().string() + "/" : std::string();
    const std::optional<pid_t> program = wine::FindProgram(button.program);
    const std::optional<wine::Bitness> bits =
        program ? wine::ProgramBitness(*program, button.program) : std::optional<wine::Bitness>();
    const wine::Bitness helperBits = bits.value_or(wine::Bitness::Bits64);
    const std::string helper = bits ? "the " + wine::BitnessName(*bits) + " program's helper" : "the helper";
    if (folder.empty() || wine::HelperIn(folder, helperBits).empty())
        return what + helper + " cannot be started: " + MissingHelper(helperBits, library);
    std::string whose;
    const std::string prefix = PrefixFor(program, whose);
    // drive_c, which Wine makes with the prefix: its registry files come
    // only once its server saved them, which a new prefix's running server
    // may not have done yet.
    std::error_code error;
    if (!std::filesystem::is_directory(prefix + "/drive_c", error))
        return what + helper + " cannot be started: no Wine prefix at " + prefix + " (" + whose + ")";
    std::string line = what + helper + " can be started (" + wineCommand + ", prefix " + prefix + ": " + whose + ")";
    if (!program) {
        const std::string why = Why32BitCannot(folder, library);
        line += why.empty() ? "; a 32-bit program's too" : "; a 32-bit program's cannot: " + why;
    }
    return line;
}

// Whether the bound program shows itself on the accessibility bus now, and
// when it does not, what a web browser lacks without the desktop's switch.
std::string AccessibilityLine(const ControlLocator& button)
{
    const std::string what = "accessibility binding, watched over AT-SPI";
    if (button.program.empty())
        return what;
    const std::optional<std::vector<std::string>> programs = AccessibilityBus::ProgramNames();
    if (!programs)
        return what + "; the accessibility bus cannot be reached (no session bus, or at-spi2-core is not installed)";
    if (std::find(programs->begin(), programs->end(), button.program) != programs->end())
        return what + "; " + button.program + " is on the accessibility bus";
    std::string line = what + "; " + button.program +
                       " is not on the accessibility bus now (it does not run, or shows no controls there";
    if (AccessibilityBus::SwitchedOn() == false)
        line += ": the desktop's accessibility switch is off, without which web browsers show none; set it, or "
                "start them with GNOME_ACCESSIBILITY=1, Chromium also with --force-renderer-accessibility";
    return line + ")";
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
                (wine::IsWindowsProgramName(button.program) ? WineLine(button) : AccessibilityLine(button)) +
                "\n";
    }
    return text;
}

} // namespace kavindo
