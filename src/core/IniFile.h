#pragma once

#include "core/IniDocument.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kavindo {

// One value read from or written to an INI file on its own, with the rules of
// IniDocument: each call reads the file anew, and a write replaces the whole
// file in one step, so that a reader sees either the old or the new file,
// never half of one. Several values that belong together are changed in one
// IniDocument and saved once instead.
class IniFile {
public:
    static constexpr std::size_t kMaxValueCharacters = IniDocument::kMaxValueCharacters;

    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    std::string read(std::string_view section, std::string_view key) const;

    // False when the file cannot be written, or is not one that may be (a
    // folder, a huge or binary file); the old file is then left as it was.
    bool write(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::filesystem::path m_path;
};

} // namespace kavindo
