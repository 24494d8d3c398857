#include "deduction/AmountText.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace kavindo {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The leading decimal digits as a number, saturated at the 32-bit maximum.
std::int64_t LeadingNumber(std::string_view digits)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (const char c : digits) {
        if (!IsDigit(c))
            break;
        value = value * 10 + (c - '0');
        if (value > kMax)
            return kMax;
    }
    return value;
}

} // namespace

bool IsValidAmount(std::string_view text)
{
    if (text.empty())
        return false;
    const std::string_view body = text.front() == '-' ? text.substr(1) : text;
    std::size_t points = 0;
    for (const char c : body) {
        if (c == '.')
            ++points;
        else if (!IsDigit(c))
            return false;
    }
    if (points > 1)
        return false;
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos)
        return true;
    if (text.size() - point - 1 > 2)
        return false;
    // A zero before the point is allowed only as the whole part "0".
    if (text.front() == '0' && point >= 2)
        return false;
    if (text.starts_with("-0") && point >= 3)
        return false;
    return true;
}

std::int32_t YuanToCents(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos)
        return static_cast<std::int32_t>(std::min<std::int64_t>(LeadingNumber(text) * 100,
                                                                std::numeric_limits<std::int32_t>::max()));
    const std::size_t decimals = text.size() - point - 1;
    std::string digits(text.substr(0, point));
    digits += text.substr(point + 1);
    const std::int64_t n = LeadingNumber(digits);
    const std::int64_t scale = decimals == 0 ? 100 : decimals == 1 ? 10 : 1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(n * scale, std::numeric_limits<std::int32_t>::max()));
}

double AmountValue(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

std::string CentsToYuanText(std::int64_t cents)
{
    const bool negative = cents < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const std::uint64_t fraction = magnitude % 100;
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 100);
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    return text;
}

int HexToBytes(std::string_view text, std::array<std::uint8_t, 8>& out)
{
    if (text.empty())
        return -1;
    out.fill(0);
    const std::size_t count = std::min<std::size_t>(text.size(), 16);
    for (std::size_t i = 0; i < count; ++i) {
        const int value = HexDigit(text[i]);
        if (value < 0)
            return -2;
        std::uint8_t& byte = out[i / 2];
        if (i % 2 == 0)
            byte = static_cast<std::uint8_t>(value << 4);
        else
            byte = static_cast<std::uint8_t>(byte | value);
    }
    return 0;
}

} // namespace kavindo
