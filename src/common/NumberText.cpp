#include "common/NumberText.h"

#include <algorithm>
#include <limits>

namespace kavindo {

namespace {

// Parses into 64 bits, saturating well past both 32-bit ranges.
std::int64_t ReadWide(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'
                               || text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kCeiling = std::int64_t{1} << 40;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kCeiling, value * 10 + (text[i] - '0'));
    return negative ? -value : value;
}

} // namespace

std::int32_t ReadNumber(std::string_view text)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        ReadWide(text), std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t ReadUnsignedNumber(std::string_view text)
{
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(ReadWide(text), 0, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace kavindo
