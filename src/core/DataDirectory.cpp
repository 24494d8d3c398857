#include "core/DataDirectory.h"

#include <cstdlib>

namespace kavindo {

namespace {

const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

std::string DataDirectory()
{
    if (const char* configured = Variable("KAVINDO_DATA_DIR"))
        return configured;
    if (const char* dataHome = Variable("XDG_DATA_HOME"))
        return std::string(dataHome) + "/kavindo";
    if (const char* home = Variable("HOME"))
        return std::string(home) + "/.local/share/kavindo";
    return ".";
}

} // namespace kavindo
