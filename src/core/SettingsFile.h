#pragma once

#include <string>
#include <string_view>

namespace kavindo {

// Section names of the settings file.
inline constexpr std::string_view kSectionAutoInput = "AUTOINPUT";
inline constexpr std::string_view kSectionSysMode = "SysMode";
inline constexpr std::string_view kSectionColor = "COLOR";
inline constexpr std::string_view kSectionHook = "HOOK";

// Full path of a file in the system directory, with exactly one slash between them.
std::string SystemFilePath(std::string_view fileName);

// "DozeVO.Ini" in the system directory, built anew at every call.
std::string SettingsFilePath();

// One value of the settings file; empty when the file, section or key is missing.
std::string ReadSetting(std::string_view section, std::string_view key);

// Writes one value, keeping the rest of the file. False when the file cannot be
// written; callers that face the user report it, the others go on as before.
bool WriteSetting(std::string_view section, std::string_view key, std::string_view value);

} // namespace kavindo
