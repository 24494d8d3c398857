#include "sorvane/XmlText.h"

#include <cstdint>

namespace ProxySorvane {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence at text[i], advancing i; overlong forms,
// surrogates and values beyond U+10FFFF count as invalid (one byte consumed).
char32_t NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kInvalid;
    }
    if (i + length > text.size()) {
        ++i;
        return kInvalid;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(c)) {
            ++i;
            return kInvalid;
        }
        cp = cp << 6 | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += length;
    return cp;
}

void AppendReference(std::string& out, char32_t cp)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const int digits = cp > 0xFFFF ? 6 : 4;
    out += "&#x";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHex[(cp >> shift) & 0xF];
    out += ';';
}

} // namespace

void AppendEscaped(std::string& out, std::string_view text)
{
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        if (cp == kInvalid)
            out += '?';
        else if (cp == '&')
            out += "&amp;";
        else if (cp == '<')
            out += "&lt;";
        else if (cp == '>')
            out += "&gt;";
        else if (cp >= 32 && cp <= 126)
            out += static_cast<char>(cp);
        else
            AppendReference(out, cp);
    }
}

std::string_view CutToBytes(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // Step back over continuation bytes so that the character straddling the
    // limit is dropped whole.
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return text.substr(0, end);
}

} // namespace ProxySorvane
