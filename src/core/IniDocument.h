#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavindo {

// What became of reading an INI file. Only a missing or a readable file may be
// written: every other one is kept as it is, since replacing it would throw
// away whatever the administrator has there.
enum class IniFileState {
    Missing,
    Readable,
    NotAFile,   // a folder (or a device, a pipe) in the file's place
    TooLarge,   // above IniDocument::kMaxFileBytes
    NotText,    // holds control bytes no text file has (a binary file)
    Unreadable, // the system refused to open or read it
};

// An INI file read once into memory, read and changed there, and written back
// in one step. It follows the rules of the Windows private-profile functions,
// which the settings file has always followed:
// - section and key names match without regard to (ASCII) case; the first match counts;
// - a missing file, section or key reads as the empty text;
// - a value loses its surrounding blanks, then one pair of matching quotes around it,
//   and is cut to 259 characters;
// - setting a value creates the section and the key as needed.
// Unlike those functions every line that is not changed is written back byte for
// byte, and a value that is not UTF-8 reads as the empty text (invalidKeys()
// names it), so that no stray bytes reach a connection string or a screen.
class IniDocument {
public:
    static constexpr std::size_t kMaxValueCharacters = 259;
    // Far above any real settings file; a bigger one is not read at all.
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

    // An empty document that saves to path.
    explicit IniDocument(std::filesystem::path path);

    static IniDocument Load(std::filesystem::path path);
    // The document the bytes of a file at path make, as Load judges them.
    static IniDocument FromText(std::filesystem::path path, const std::string& text);

    const std::filesystem::path& path() const { return m_path; }
    IniFileState state() const { return m_state; }
    // Missing or readable: a file the program reads and may write.
    bool usable() const { return m_state == IniFileState::Missing || m_state == IniFileState::Readable; }
    // Why the file cannot be used ("is a folder, not a file", ...); empty for a
    // missing or readable file.
    std::string problem() const;
    // The system's error number when the state is Unreadable.
    int errorNumber() const { return m_errorNumber; }

    std::string read(std::string_view section, std::string_view key) const;

    // "SECTION.key" of every value that is not UTF-8, in file order.
    std::vector<std::string> invalidKeys() const;

    // Changes the value in memory; a line break inside it becomes a blank, as
    // it would otherwise start a new key.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // Replaces the file with the document in one step, keeping the file's mode.
    // False, leaving the file as it was, when it could not be written or when it
    // was not a file that may be written (see IniFileState).
    bool save() const;

    std::string text() const;

private:
    struct Line {
        std::string body;
        std::string ending;
    };
    struct SectionRange {
        std::size_t header;
        std::size_t end;
    };

    void parse(const std::string& text);
    std::optional<std::size_t> findKey(std::string_view section, std::string_view key) const;
    std::string newLineEnding() const;
    void forEachKey(const std::function<void(std::string_view section, const Line& line)>& visit) const;

    std::filesystem::path m_path;
    IniFileState m_state = IniFileState::Missing;
    int m_errorNumber = 0;
    std::vector<Line> m_lines;
};

} // namespace kavindo
