#include "core/SettingsFile.h"

#include "core/SystemDirectory.h"
#include "core/IniFile.h"

namespace kavindo {

std::string SystemFilePath(std::string_view fileName)
{
    std::string path = SystemDirectory();
    if (!path.ends_with('/'))
        path += '/';
    path += fileName;
    return path;
}

std::string SettingsFilePath()
{
    return SystemFilePath("DozeVO.Ini");
}

std::string ReadSetting(std::string_view section, std::string_view key)
{
    return IniFile(SettingsFilePath()).read(section, key);
}

bool WriteSetting(std::string_view section, std::string_view key, std::string_view value)
{
    return IniFile(SettingsFilePath()).write(section, key, value);
}

} // namespace kavindo
