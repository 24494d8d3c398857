#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kavindo {

// An INI file read and written with the rules of the Windows private-profile
// functions, which the settings file has always followed:
// - section and key names match without regard to (ASCII) case; the first match counts;
// - a missing file, section or key reads as the empty text;
// - a value loses its surrounding blanks, then one pair of matching quotes around it,
//   and is cut to 259 characters;
// - a write creates the file, the section and the key as needed.
// Unlike those functions a write keeps every other line byte for byte, and
// replaces the file in one step (temporary file, then rename), so that a reader
// sees either the old or the new file, never half of one.
class IniFile {
public:
    static constexpr std::size_t kMaxValueCharacters = 259;

    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    std::string read(std::string_view section, std::string_view key) const;

    // False when the file cannot be written; the old file is then left as it was.
    bool write(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::filesystem::path m_path;
};

} // namespace kavindo
