#include "platform/uinput/LayoutNames.h"

#include <cstdlib>
#include <fstream>

namespace kavindo {

namespace {

// A value of the shell-style settings file: KEY="value" or KEY=value.
std::string Unquoted(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

LayoutNames SessionLayoutNames(const std::string& keyboardFile)
{
    const char* layout = std::getenv("XKB_DEFAULT_LAYOUT");
    if (layout && *layout)
        return {}; // xkbcommon reads the variables itself
    LayoutNames names;
    std::ifstream in(keyboardFile);
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || line.front() == '#')
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = Unquoted(line.substr(equals + 1));
        if (key == "XKBMODEL")
            names.model = value;
        else if (key == "XKBLAYOUT")
            names.layout = value;
        else if (key == "XKBVARIANT")
            names.variant = value;
        else if (key == "XKBOPTIONS")
            names.options = value;
    }
    return names;
}

} // namespace kavindo
