#include "settings/AutoStart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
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

    // Written beside the entry and renamed over it, so that a session starting
    // meanwhile never reads half an entry.
    const std::string entry = AutoStartEntryPath();
    std::string temporary = entry + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // Every user's session reads the entry.
    const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, EntryText(programPath));
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), entry.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

bool RemoveAutoStart()
{
    std::error_code ec;
    std::filesystem::remove(AutoStartEntryPath(), ec);
    return !ec;
}

} // namespace kavindo
