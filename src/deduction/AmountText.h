#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavindo {

// The amount of a deduction arrives as text, typed by the operator or copied
// from another charging program's amount box, and is held in whole cents.

// True for the amount forms the deduction accepts: an optional leading minus
// sign (the sign is ignored), digits, at most one point with at most two digits
// after it, and no leading zero before a point of a two-digit-or-longer whole
// part ("0.5" and "007" pass; "00.5", "01.5", "1.234", "1,5" and "" do not).
// A lone "-", a lone "." and "5." pass; the deduction refuses zero amounts.
bool IsValidAmount(std::string_view text);

// Cents of a text that passed IsValidAmount, without its sign: "12.5" 1250,
// ".5" 50, "-3" 300. Amounts beyond the 32-bit range give its maximum.
std::int32_t YuanToCents(std::string_view text);

// The decimal value of the text as far as it is a number (0 when it does not
// start with one), whatever the locale's decimal point.
double AmountValue(std::string_view text);

// Cents as yuan with two decimals ("12.50"), whatever the locale.
std::string CentsToYuanText(std::int64_t cents);

// Up to 16 hexadecimal digits into 8 bytes, the first digit the high half of
// the first byte. 0 done; -1 for an empty text (out unchanged); -2 at the first
// character that is not a hexadecimal digit, the bytes before it kept.
int HexToBytes(std::string_view text, std::array<std::uint8_t, 8>& out);

} // namespace kavindo
