#include "core/SystemDirectory.h"

#include <cstdlib>

namespace kavindo {

std::string SystemDirectory()
{
    const char* configured = std::getenv("KAVINDO_SYSTEM_DIR");
    if (configured && *configured)
        return configured;
    return "/etc/kavindo";
}

} // namespace kavindo
