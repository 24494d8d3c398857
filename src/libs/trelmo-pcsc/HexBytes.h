#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelmo {

// Hexadecimal digits, blanks and colons between bytes allowed ("FF CA 00 00", "04:A1").
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text);

// Upper-case hexadecimal digits, no separators.
std::string HexText(const std::uint8_t* bytes, std::size_t count);

} // namespace trelmo
