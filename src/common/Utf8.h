#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace kavindo {

// Text in this program is UTF-8. Fixed-size byte fields (the settings record,
// the binding records, the reader's buffers) are cut at a character boundary,
// never inside a multi-byte sequence.

// The longest prefix of text that fits into maxBytes bytes without splitting a character.
std::string_view CutToBytes(std::string_view text, std::size_t maxBytes);

// Whether text is well-formed UTF-8: no stray continuation bytes, no cut or
// overlong sequences, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The first maxChars characters (code points) of text.
std::string_view CutToCharacters(std::string_view text, std::size_t maxChars);

// The text of a zero-terminated field; all of it when no zero ends it.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return {field, strnlen(field, N)};
}

// Copies text into a zero-terminated field, cut to fit, the rest of the field zeroed.
template <std::size_t N>
void CopyToField(char (&field)[N], std::string_view text)
{
    static_assert(N > 0);
    const std::string_view fitting = CutToBytes(text, N - 1);
    std::memset(field, 0, N);
    if (!fitting.empty())
        std::memcpy(field, fitting.data(), fitting.size());
}

} // namespace kavindo
