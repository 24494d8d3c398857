#include "core/LoadableLibrary.h"

#include <filesystem>

namespace kavindo {

std::string LibraryPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path besideProgram = program.parent_path() / name;
        if (std::filesystem::exists(besideProgram, ec))
            return besideProgram.string();
    }
    return name;
}

void* OpenLibrary(const std::string& name, std::string& error)
{
    void* module = ::dlopen(LibraryPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = ::dlerror();
        error = reason ? reason : name + " cannot be loaded";
    }
    return module;
}

} // namespace kavindo
