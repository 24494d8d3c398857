#include "core/LibraryOnFirstUse.h"

#include "core/LoadableLibrary.h"

namespace kavindo {

LibraryOnFirstUse::LibraryOnFirstUse(std::string name, std::function<void(void* module)> bind)
    : m_name(std::move(name))
    , m_bind(std::move(bind))
{
}

LibraryOnFirstUse::~LibraryOnFirstUse()
{
    if (m_module)
        ::dlclose(m_module);
}

bool LibraryOnFirstUse::load() const
{
    std::call_once(m_once, [this] {
        m_module = OpenLibrary(m_name, m_loadError);
        if (!m_module)
            return;
        m_bind(m_module);
    });
    return m_module != nullptr;
}

const std::string& LibraryOnFirstUse::loadError() const
{
    load();
    return m_loadError;
}

} // namespace kavindo
