#pragma once

#include "CardProfile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A field's bytes as the site wrote them, read back. Nothing when the bytes
// are not what the encoding allows: the card holds something else than the
// profile says, and no holder is made up from it.
namespace trelmo {

// Binary (big or little endian, up to 4 bytes) or BCD (up to 10 digits, an
// F nibble ends the number); values beyond a signed 32-bit number are refused.
std::optional<std::int32_t> DecodeNumber(const std::vector<std::uint8_t>& bytes, Encoding encoding);

// UTF-8 text from ASCII (printable only), GBK or BCD digits; a zero byte ends it.
std::optional<std::string> DecodeText(const std::vector<std::uint8_t>& bytes, Encoding encoding);

} // namespace trelmo
