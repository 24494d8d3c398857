#include "platform/posix/SessionFilePath.h"

#include <unistd.h>

#include <cstdlib>

namespace kavindo {

std::string SessionFilePath(const std::string& name, const std::string& extension)
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir)
        return std::string(runtimeDir) + "/" + name + extension;
    return "/tmp/" + name + "-" + std::to_string(::getuid()) + extension;
}

} // namespace kavindo
