#include "platform/inputmethod/SwitchedModeFile.h"

#include "common/AtomicFile.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace kavindo {

SwitchedModeFile::SwitchedModeFile(std::string path)
    : m_path(std::move(path))
{
}

std::string SwitchedModeFile::DefaultPath()
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir)
        return std::string(runtimeDir) + "/kavindo-input-method";
    return "/tmp/kavindo-input-method-" + std::to_string(::getuid());
}

bool SwitchedModeFile::write(const Entry& entry) const
{
    return ReplaceFile(m_path, entry.framework + "\n" + entry.mode + "\n", 0600);
}

std::optional<SwitchedModeFile::Entry> SwitchedModeFile::read() const
{
    std::ifstream file(m_path);
    Entry entry;
    if (!std::getline(file, entry.framework) || !std::getline(file, entry.mode) || entry.framework.empty() ||
        entry.mode.empty())
        return std::nullopt;
    return entry;
}

void SwitchedModeFile::remove() const
{
    ::unlink(m_path.c_str());
}

} // namespace kavindo
