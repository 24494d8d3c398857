#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace kavindo {

// A library loaded by name (LoadableLibrary.h) on its first use rather than
// when its owner is made: a library the settings never use then costs the
// program neither the time to load it nor the memory of what it pulls in.
// The first use may come from any thread; the library is loaded once and
// unloaded with this object.
class LibraryOnFirstUse {
public:
    // bind takes the library's entry points once it is loaded.
    LibraryOnFirstUse(std::string name, std::function<void(void* module)> bind);
    ~LibraryOnFirstUse();
    LibraryOnFirstUse(const LibraryOnFirstUse&) = delete;
    LibraryOnFirstUse& operator=(const LibraryOnFirstUse&) = delete;

    // Loads and binds the library on the first call; false when it cannot be loaded.
    bool load() const;
    // Why it could not be loaded; loads it first.
    const std::string& loadError() const;

private:
    std::string m_name;
    std::function<void(void*)> m_bind;
    mutable std::once_flag m_once;
    mutable void* m_module = nullptr;
    mutable std::string m_loadError;
};

} // namespace kavindo
