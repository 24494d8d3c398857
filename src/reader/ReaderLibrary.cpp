#include "reader/ReaderLibrary.h"

#include "trelmo.h"

#include <dlfcn.h>

namespace kavindo {

std::string ReaderLibraryPath()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&RWD_Open), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

} // namespace kavindo
