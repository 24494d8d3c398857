#pragma once

#include "core/CardHolder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavindo {

// What IDType selects as the identifier to type.
enum class IdentifierKind : std::int32_t {
    IdCardNumber = 0,   // 身份证号
    OutId = 1,          // 学(工)号
    CardNumber = 2,     // 客户卡号
    Barcode = 3,        // 图书条码号
    CustomerNumber = 4, // 客户内部编号
    SerialDecimal = 5,  // 射频卡序列号(10进制), signed with its sign
    SerialHex = 6,      // 射频卡序列号(16进制)
    Name = 7,
};

// The serial with its byte order reversed (byte 0 becomes byte 3, ...).
std::uint32_t ReverseBytes(std::uint32_t serial);

// The identifier to type for a holder, by IDType; RvsSn reverses the serial's
// bytes first. Any IDType outside the list gives the card number. The reader
// thread chooses it from the card, and the card-event handler again once a
// lookup has completed the holder.
std::string FormatIdentifier(std::int32_t idType, bool rvsSn, const CardHolder& holder);

// Removes the secondary-card suffix: when AutoTriEnd is set and the last two
// characters equal DeputyExtend exactly, they are cut off.
void CutDeputySuffix(std::string& identifier, bool autoTriEnd, std::string_view deputyExtend);

// The typing buffer: 25 bytes, all of them typed; a character that does not fit
// whole is left out.
inline constexpr std::size_t kTypingBufferSize = 25;
struct TypingBuffer {
    char bytes[kTypingBufferSize] = {};
};
TypingBuffer FillTypingBuffer(std::string_view identifier);

} // namespace kavindo
