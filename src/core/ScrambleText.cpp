#include "core/ScrambleText.h"

#include <algorithm>

namespace kavindo {

namespace {

std::string Scramble(std::string_view plain, const ScrambleTable& table)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(plain.size() * 2);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(plain[i]) ^ table[i % table.size()]);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    std::reverse(hex.begin(), hex.end());
    return hex;
}

// The digit value the stored files were written with: 'A' and above count from 10,
// anything else from '0'. Lower-case or stray characters give garbage, not errors.
int DigitValue(char c)
{
    const int code = static_cast<unsigned char>(c);
    return code >= 'A' ? code - 55 : code - 48;
}

std::string Unscramble(std::string_view scrambled, const ScrambleTable& table)
{
    const std::string forward(scrambled.rbegin(), scrambled.rend());
    std::string plain;
    for (std::size_t k = 0; 2 * k + 1 < forward.size(); ++k) {
        const int value = (DigitValue(forward[2 * k]) << 4 | DigitValue(forward[2 * k + 1])) & 0xFF;
        const auto b = static_cast<char>(value ^ table[k % table.size()]);
        if (b == '\0')
            break;
        plain += b;
    }
    return plain;
}

} // namespace

int ScrambleText(std::string_view text, ScrambleDirection direction, std::string& out, const ScrambleTable& table)
{
    if (text.empty())
        return -1;
    out = direction == ScrambleDirection::Scramble ? Scramble(text, table) : Unscramble(text, table);
    return 0;
}

} // namespace kavindo
