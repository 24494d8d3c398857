#pragma once

#include "core/IniDocument.h"

#include <string>
#include <string_view>
#include <vector>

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

// The whole settings file, read once: what the settings dialog changes and
// saves in one step, and what the settings are loaded from.
IniDocument LoadSettingsFile();

// What is wrong with the settings file, one line each for the log and a notice:
// a file that cannot be used (the defaults apply and it is never rewritten),
// then each value that is not UTF-8 (read as empty). Empty when all is well.
std::vector<std::string> SettingsFileNotices(const IniDocument& file);

// One value of the settings file; empty when the file, section or key is missing.
std::string ReadSetting(std::string_view section, std::string_view key);

// Writes one value, keeping the rest of the file. False when the file cannot be
// written; callers that face the user report it, the others go on as before.
bool WriteSetting(std::string_view section, std::string_view key, std::string_view value);

} // namespace kavindo
