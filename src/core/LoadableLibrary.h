#pragma once

#include <dlfcn.h>

#include <string>

namespace kavindo {

// Libraries the program loads by name at run time (the web-service client, the
// monitor) are looked for beside the program first (the build tree, an
// installation folder), then in the program's private library folder of an
// installed layout (<prefix>/lib/kavindo beside <prefix>/bin), then on the
// system's library path, so that neither layout needs a library path set.
// A name with a slash is used as it stands.
std::string LibraryPath(const std::string& name);

// The same search from a given program folder.
std::string LibraryPathFrom(const std::string& programFolder, const std::string& name);

// Opens the library; nullptr with the reason in error when it cannot be loaded.
void* OpenLibrary(const std::string& name, std::string& error);

// One entry point of an open library; nullptr when the library has none of that name.
template <class Function>
Function Bound(void* module, const char* name)
{
    return reinterpret_cast<Function>(::dlsym(module, name));
}

} // namespace kavindo
