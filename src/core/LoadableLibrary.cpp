#include "core/LoadableLibrary.h"

#include <filesystem>

namespace kavindo {

namespace {

// The private library folder as seen from the program's folder, set by the
// build from the install layout (for example "../lib/kavindo").
constexpr const char* kPrivateLibraryFolder = KAVINDO_PRIVATE_LIBRARY_FOLDER;

} // namespace

std::string LibraryPathFrom(const std::string& programFolder, const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const std::filesystem::path folder(programFolder);
    for (const std::filesystem::path& candidate : {folder / name, folder / kPrivateLibraryFolder / name}) {
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec))
            return candidate.lexically_normal().string();
    }
    return name;
}

std::string LibraryPath(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return name;
    return LibraryPathFrom(program.parent_path().string(), name);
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
