#include "core/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kavindo {

namespace {

const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

std::string DataDirectory()
{
    if (const char* configured = Variable("KAVINDO_DATA_DIR"))
        return configured;
    if (const char* dataHome = Variable("XDG_DATA_HOME"))
        return std::string(dataHome) + "/kavindo";
    if (const char* home = Variable("HOME"))
        return std::string(home) + "/.local/share/kavindo";
    return ".";
}

std::string CreateDataFolders()
{
    const std::filesystem::path base = DataDirectory();
    for (const char* name : {"Log", "Photos"}) {
        const std::filesystem::path folder = base / name;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::is_directory(folder)) {
            const std::string reason = ec ? ec.message() : "something else is in its place";
            return "无法创建数据文件夹“" + folder.string() + "”：" + reason;
        }
    }
    return {};
}

} // namespace kavindo
