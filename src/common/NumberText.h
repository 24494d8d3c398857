#pragma once

#include <cstdint>
#include <string_view>

namespace kavindo {

// Reads a number the way the C atol function does: leading blanks, an optional
// sign and the leading decimal digits; anything else ends the number, and a text
// without leading digits reads as 0. Values beyond 32 bits saturate instead of
// wrapping, so that a hand-edited huge value cannot turn into a small one.
std::int32_t ReadNumber(std::string_view text);

// The same grammar for values written as unsigned ("%u"), such as control identifiers.
// A negative number reads as 0.
std::uint32_t ReadUnsignedNumber(std::string_view text);

} // namespace kavindo
