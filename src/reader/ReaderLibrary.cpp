#include "reader/ReaderLibrary.h"

#include "trelmo.h"

#include <dlfcn.h>

#include <filesystem>

namespace kavindo {

std::string ReaderLibraryPath()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&RWD_Open), &info) == 0 || !info.dli_fname)
        return {};
    // As the loader found it, through the program's own folder: "/usr/bin/../lib/kavindo".
    return std::filesystem::path(info.dli_fname).lexically_normal().string();
}

} // namespace kavindo
