#include "core/IniFile.h"

namespace kavindo {

IniFile::IniFile(std::filesystem::path path)
    : m_path(std::move(path))
{
}

std::string IniFile::read(std::string_view section, std::string_view key) const
{
    return IniDocument::Load(m_path).read(section, key);
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value) const
{
    IniDocument document = IniDocument::Load(m_path);
    document.set(section, key, value);
    return document.save();
}

} // namespace kavindo
