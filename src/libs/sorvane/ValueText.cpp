#include "sorvane/ValueText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ProxySorvane {

namespace {

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// from_chars takes no leading "+", which the XSD lexical forms allow.
std::string_view WithoutPlus(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

template <class Number>
bool ReadWhole(std::string_view text, Number& value)
{
    text = WithoutPlus(Trimmed(text));
    Number parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> Base64Values()
{
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
    return values;
}

constexpr auto kBase64Values = Base64Values();

} // namespace

void AppendDecimal(std::string& out, double value)
{
    // Fixed notation with the shortest digits that read back to the same
    // value: 12345 stays "12345", never "12345.0" or "1.2345e4".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

void AppendInteger(std::string& out, std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

bool ReadInt32(std::string_view text, std::int32_t& value)
{
    return ReadWhole(text, value);
}

bool ReadInt64(std::string_view text, std::int64_t& value)
{
    return ReadWhole(text, value);
}

bool ReadDecimal(std::string_view text, double& value)
{
    text = WithoutPlus(Trimmed(text));
    // xsd:decimal has neither exponents nor INF/NaN, which from_chars would take.
    for (const char c : text)
        if (!(c >= '0' && c <= '9') && c != '.' && c != '-')
            return false;
    double parsed = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

void AppendBase64(std::string& out, const std::vector<std::uint8_t>& bytes)
{
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kBase64Alphabet[(group >> shift) & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0)
        return;
    const std::uint32_t group = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kBase64Alphabet[(group >> 18) & 0x3F];
    out += kBase64Alphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
}

bool ReadBase64(std::string_view text, std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> decoded;
    decoded.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int sextets = 0;
    int padding = 0;
    for (const char c : text) {
        if (IsXmlSpace(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = kBase64Values[static_cast<unsigned char>(c)];
        if (v < 0 || padding > 0)
            return false;
        group = group << 6 | static_cast<std::uint32_t>(v);
        if (++sextets == 4) {
            decoded.push_back(static_cast<std::uint8_t>(group >> 16));
            decoded.push_back(static_cast<std::uint8_t>(group >> 8));
            decoded.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            sextets = 0;
        }
    }
    // A last group of two or three characters carries one or two bytes and
    // must be filled up with "=" to four.
    if (sextets == 1 || (sextets == 0 && padding != 0) || (sextets > 0 && sextets + padding != 4))
        return false;
    if (sextets == 2)
        decoded.push_back(static_cast<std::uint8_t>(group >> 4));
    if (sextets == 3) {
        decoded.push_back(static_cast<std::uint8_t>(group >> 10));
        decoded.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    bytes = std::move(decoded);
    return true;
}

} // namespace ProxySorvane
