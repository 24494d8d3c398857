#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace kavindo {

// When a file was created: its birth time where the file system keeps one,
// else its status-change time, which for a file written once (a rotated log)
// is its creation. Nothing when the file cannot be examined.
std::optional<std::chrono::system_clock::time_point> FileCreationTime(const std::filesystem::path& path);

} // namespace kavindo
