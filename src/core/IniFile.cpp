#include "core/IniFile.h"

#include "common/AtomicFile.h"
#include "common/Utf8.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace kavindo {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// One line of the file with its own line ending, so that untouched lines are
// written back exactly as they were read.
struct Line {
    std::string body;
    std::string ending;
};

std::vector<Line> SplitLines(const std::string& text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto newline = text.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back({text.substr(start), ""});
            break;
        }
        const bool crlf = newline > start && text[newline - 1] == '\r';
        const auto bodyEnd = crlf ? newline - 1 : newline;
        lines.push_back({text.substr(start, bodyEnd - start), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
    return lines;
}

// The name of a section header line, or nothing when the line is not one.
std::optional<std::string_view> SectionName(std::string_view body)
{
    if (body.starts_with(kUtf8Bom))
        body.remove_prefix(kUtf8Bom.size());
    body = Trim(body);
    if (!body.starts_with('['))
        return std::nullopt;
    body.remove_prefix(1);
    return Trim(body.substr(0, body.find(']')));
}

bool IsKeyLine(std::string_view body, std::string_view key)
{
    const auto equals = body.find('=');
    return equals != std::string_view::npos && EqualNoCase(Trim(body.substr(0, equals)), key);
}

std::string_view ValueOf(std::string_view body)
{
    std::string_view value = Trim(body.substr(body.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Where a section's lines lie: the header and the end (exclusive).
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].body);
        if (!name || !EqualNoCase(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionName(lines[end].body))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, SectionRange range, std::string_view key)
{
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (IsKeyLine(lines[i].body, key))
            return i;
    }
    return std::nullopt;
}

// A new key goes after the section's last non-blank line, so that the blank
// lines separating it from the next section stay where they are.
std::size_t EndOfContent(const std::vector<Line>& lines, SectionRange range)
{
    std::size_t end = range.header + 1;
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (!Trim(lines[i].body).empty())
            end = i + 1;
    }
    return end;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // A read error (a folder in the file's place, a failing disk) throws from
    // inside the stream buffer; it is a file that cannot be read, not a crash.
    try {
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

// The ending used for lines we add: the file's own when it has one.
std::string NewLineEnding(const std::vector<Line>& lines)
{
    for (const auto& line : lines) {
        if (!line.ending.empty())
            return line.ending;
    }
    return "\n";
}

// Replaces the file in one step, keeping the mode of the file it replaces.
bool ReplaceSettingsFile(const std::filesystem::path& path, const std::string& text)
{
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    return ReplaceFile(path.string(), text, mode);
}

} // namespace

IniFile::IniFile(std::filesystem::path path)
    : m_path(std::move(path))
{
}

std::string IniFile::read(std::string_view section, std::string_view key) const
{
    const auto text = ReadWholeFile(m_path);
    if (!text)
        return {};
    const auto lines = SplitLines(*text);
    const auto range = FindSection(lines, section);
    if (!range)
        return {};
    const auto found = FindKey(lines, *range, key);
    if (!found)
        return {};
    return std::string(CutToCharacters(ValueOf(lines[*found].body), kMaxValueCharacters));
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value) const
{
    std::error_code ec;
    const bool exists = std::filesystem::exists(m_path, ec);
    const auto text = ReadWholeFile(m_path);
    if (exists && !text)
        return false; // never replace a file we could not read: its other keys would be lost
    auto lines = SplitLines(text.value_or(std::string()));
    const std::string ending = NewLineEnding(lines);

    // A value is one line of the file; a line break inside it would start a new key.
    std::string oneLine(value);
    std::replace_if(oneLine.begin(), oneLine.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    const Line keyLine{std::string(key) + "=" + oneLine, ending};

    if (!lines.empty() && lines.back().ending.empty())
        lines.back().ending = ending;

    if (const auto range = FindSection(lines, section)) {
        if (const auto existing = FindKey(lines, *range, key))
            lines[*existing].body = keyLine.body;
        else
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(EndOfContent(lines, *range)), keyLine);
    } else {
        lines.push_back({"[" + std::string(section) + "]", ending});
        lines.push_back(keyLine);
    }

    std::string out;
    for (const auto& line : lines)
        out += line.body + line.ending;
    return ReplaceSettingsFile(m_path, out);
}

} // namespace kavindo
