#include "core/IniDocument.h"

#include "common/AtomicFile.h"
#include "common/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

std::optional<std::string_view> KeyName(std::string_view body)
{
    const auto equals = body.find('=');
    if (equals == std::string_view::npos || SectionName(body))
        return std::nullopt;
    return Trim(body.substr(0, equals));
}

std::string_view ValueOf(std::string_view body)
{
    std::string_view value = Trim(body.substr(body.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Tab, line and page breaks are text; any other control byte (NUL above all)
// is not found in a file written by hand or by this program.
bool LooksLikeText(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != '\v';
    });
}

// Reads at most limit + 1 bytes, so that a file that grew after its size was
// taken is still caught as too large.
bool ReadUpTo(int fd, std::uintmax_t limit, std::string& text)
{
    char buffer[65536];
    while (text.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

IniDocument::IniDocument(std::filesystem::path path)
    : m_path(std::move(path))
{
}

IniDocument IniDocument::Load(std::filesystem::path path)
{
    IniDocument document(std::move(path));
    struct stat info {};
    if (::stat(document.m_path.c_str(), &info) != 0) {
        document.m_errorNumber = errno;
        document.m_state = errno == ENOENT ? IniFileState::Missing : IniFileState::Unreadable;
        return document;
    }
    if (!S_ISREG(info.st_mode)) {
        document.m_state = IniFileState::NotAFile;
        return document;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
        document.m_state = IniFileState::TooLarge;
        return document;
    }
    const int fd = ::open(document.m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    std::string text;
    const bool read = fd >= 0 && ReadUpTo(fd, kMaxFileBytes, text);
    document.m_errorNumber = read ? 0 : errno;
    if (fd >= 0)
        ::close(fd);
    if (!read) {
        document.m_state = IniFileState::Unreadable;
        return document;
    }
    return FromText(std::move(document.m_path), text);
}

IniDocument IniDocument::FromText(std::filesystem::path path, const std::string& text)
{
    IniDocument document(std::move(path));
    if (text.size() > kMaxFileBytes)
        document.m_state = IniFileState::TooLarge;
    else if (!LooksLikeText(text))
        document.m_state = IniFileState::NotText;
    else {
        document.m_state = IniFileState::Readable;
        document.parse(text);
    }
    return document;
}

std::string IniDocument::problem() const
{
    switch (m_state) {
    case IniFileState::Missing:
    case IniFileState::Readable:
        return {};
    case IniFileState::NotAFile:
        return "is not a file: a folder or a device is in its place";
    case IniFileState::TooLarge:
        return "is larger than " + std::to_string(kMaxFileBytes / 1024) + " KB, far more than any settings file";
    case IniFileState::NotText:
        return "is not a text file";
    case IniFileState::Unreadable:
        return std::string("cannot be opened: ") + std::strerror(m_errorNumber);
    }
    return {};
}

void IniDocument::parse(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const auto newline = text.find('\n', start);
        if (newline == std::string::npos) {
            m_lines.push_back({text.substr(start), ""});
            break;
        }
        const bool crlf = newline > start && text[newline - 1] == '\r';
        const auto bodyEnd = crlf ? newline - 1 : newline;
        m_lines.push_back({text.substr(start, bodyEnd - start), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
}

// The first section of that name counts, and in it the first key of that name.
std::optional<std::size_t> IniDocument::findKey(std::string_view section, std::string_view key) const
{
    std::size_t i = 0;
    while (i < m_lines.size()) {
        const auto name = SectionName(m_lines[i++].body);
        if (name && EqualNoCase(*name, section))
            break;
    }
    for (; i < m_lines.size() && !SectionName(m_lines[i].body); ++i) {
        const auto name = KeyName(m_lines[i].body);
        if (name && EqualNoCase(*name, key))
            return i;
    }
    return std::nullopt;
}

std::string IniDocument::read(std::string_view section, std::string_view key) const
{
    const auto line = findKey(section, key);
    if (!line)
        return {};
    const std::string_view value = ValueOf(m_lines[*line].body);
    if (!IsValidUtf8(value))
        return {};
    return std::string(CutToCharacters(value, kMaxValueCharacters));
}

void IniDocument::forEachKey(const std::function<void(std::string_view section, const Line& line)>& visit) const
{
    std::string_view section;
    for (const Line& line : m_lines) {
        if (const auto name = SectionName(line.body))
            section = *name;
        else if (KeyName(line.body))
            visit(section, line);
    }
}

std::vector<std::string> IniDocument::invalidKeys() const
{
    std::vector<std::string> keys;
    forEachKey([&keys](std::string_view section, const Line& line) {
        if (IsValidUtf8(ValueOf(line.body)))
            return;
        const std::string_view key = *KeyName(line.body);
        // The key's own name may hold the stray bytes too: show it readably.
        keys.push_back(std::string(section) + "." + (IsValidUtf8(key) ? std::string(key) : "(not UTF-8)"));
    });
    return keys;
}

// The ending used for lines we add: the file's own when it has one.
std::string IniDocument::newLineEnding() const
{
    for (const auto& line : m_lines) {
        if (!line.ending.empty())
            return line.ending;
    }
    return "\n";
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string ending = newLineEnding();
    std::string oneLine(value);
    std::replace_if(oneLine.begin(), oneLine.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    std::string body = std::string(key) + "=" + oneLine;

    if (const auto existing = findKey(section, key)) {
        m_lines[*existing].body = std::move(body);
        return;
    }
    if (!m_lines.empty() && m_lines.back().ending.empty())
        m_lines.back().ending = ending;
    // A new key goes after the section's last non-blank line, so that the blank
    // lines separating it from the next section stay where they are.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = SectionName(m_lines[i].body);
        if (!name || !EqualNoCase(*name, section))
            continue;
        std::size_t end = i + 1;
        for (std::size_t j = i + 1; j < m_lines.size() && !SectionName(m_lines[j].body); ++j) {
            if (!Trim(m_lines[j].body).empty())
                end = j + 1;
        }
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(end), Line{std::move(body), ending});
        return;
    }
    m_lines.push_back({"[" + std::string(section) + "]", ending});
    m_lines.push_back({std::move(body), ending});
}

std::string IniDocument::text() const
{
    std::string out;
    for (const auto& line : m_lines)
        out += line.body + line.ending;
    return out;
}

bool IniDocument::save() const
{
    if (!usable())
        return false;
    std::error_code ec;
    if (m_path.has_parent_path())
        std::filesystem::create_directories(m_path.parent_path(), ec);
    struct stat old {};
    const bool exists = ::stat(m_path.c_str(), &old) == 0;
    // Whatever was put in the file's place since it was read is not replaced either.
    if (exists && !S_ISREG(old.st_mode))
        return false;
    return ReplaceFile(m_path.string(), text(), exists ? (old.st_mode & 07777) : 0644);
}

} // namespace kavindo
