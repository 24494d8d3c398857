#include "platform/xdg/AutoStart.h"

#include "common/AtomicFile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kavindo {

namespace {

constexpr std::string_view kDefaultFolder = "/etc/xdg/autostart";

// Characters that make an Exec argument need double quotes (desktop entry format).
constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";
// Characters that must be escaped with a backslash inside those quotes.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// The program path as one Exec argument: quoted when it holds reserved
// characters, and with % doubled so that it is not taken for a field code.
std::string ExecArgument(std::string_view path)
{
    const bool quoted = path.find_first_of(kReservedInExec) != std::string_view::npos;
    std::string argument;
    for (const char c : path) {
        if (quoted && kEscapedInQuotes.find(c) != std::string_view::npos)
            argument += '\\';
        if (c == '%')
            argument += '%';
        argument += c;
    }
    return quoted ? '"' + argument + '"' : argument;
}

// A value of the desktop entry file escapes backslashes and control characters.
std::string EscapeValue(std::string_view value)
{
    std::string escaped;
    for (const char c : value) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string EntryText(std::string_view programPath)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kavindo\n"
           "Exec=" + EscapeValue(ExecArgument(programPath)) + "\n"
           "Terminal=false\n";
}

} // namespace

std::string AutoStartFolder()
{
    const char* folder = std::getenv("KAVINDO_AUTOSTART_DIR");
    return folder && *folder ? std::string(folder) : std::string(kDefaultFolder);
}

std::string AutoStartEntryPath()
{
    return (std::filesystem::path(AutoStartFolder()) / kAutoStartEntryName).string();
}

bool RegisterAutoStart(std::string_view programPath)
{
    std::error_code ec;
    std::filesystem::create_directories(AutoStartFolder(), ec);
    if (ec)
        return false;

    // Replaced in one step, so that a session starting meanwhile never reads
    // half an entry; every user's session reads it.
    return ReplaceFile(AutoStartEntryPath(), EntryText(programPath), 0644);
}

bool RemoveAutoStart()
{
    std::error_code ec;
    std::filesystem::remove(AutoStartEntryPath(), ec);
    return !ec;
}

} // namespace kavindo
