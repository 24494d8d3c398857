#include "core/SettingsFile.h"

#include "core/SystemDirectory.h"
#include "core/IniFile.h"

#include <cstring>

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

IniDocument LoadSettingsFile()
{
    return IniDocument::Load(SettingsFilePath());
}

namespace {

std::string UnusableReason(const IniDocument& file)
{
    switch (file.state()) {
    case IniFileState::NotAFile:
        return "不是文件";
    case IniFileState::TooLarge:
        return "大于" + std::to_string(IniDocument::kMaxFileBytes / 1024) + " KB";
    case IniFileState::NotText:
        return "不是文本文件";
    case IniFileState::Unreadable:
        return std::string("无法打开（") + std::strerror(file.errorNumber()) + "）";
    case IniFileState::Missing:
    case IniFileState::Readable:
        break;
    }
    return {};
}

} // namespace

std::vector<std::string> SettingsFileNotices(const IniDocument& file)
{
    std::vector<std::string> notices;
    const std::string name = "设置文件“" + file.path().string() + "”";
    if (const std::string reason = UnusableReason(file); !reason.empty())
        notices.push_back(name + reason + "，使用默认设置，程序不会改写该文件");
    for (const std::string& key : file.invalidKeys())
        notices.push_back(name + "中 " + key + " 的值不是UTF-8文本，按空值处理");
    return notices;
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
