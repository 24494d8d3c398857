#pragma once

#include <filesystem>
#include <string>

// A fuzz run that ended on a crash or a time-out left its working folder,
// named PREFIX<process id>: one whose process is gone is removed at the next
// start.
inline void RemoveLeftFolders(const std::filesystem::path& base, const std::string& prefix)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && !std::filesystem::exists("/proc/" + name.substr(prefix.size())))
            std::filesystem::remove_all(entry.path(), error);
    }
}
