#include "core/IdentifierFormat.h"

#include "common/Utf8.h"

#include <cstdio>
#include <cstring>

namespace kavindo {

std::uint32_t ReverseBytes(std::uint32_t serial)
{
    return (serial >> 24) | ((serial >> 8) & 0x0000FF00u) | ((serial << 8) & 0x00FF0000u) | (serial << 24);
}

std::string FormatIdentifier(std::int32_t idType, bool rvsSn, const CardHolder& holder)
{
    const std::uint32_t value = rvsSn ? ReverseBytes(holder.Serial) : holder.Serial;
    char text[16];
    switch (static_cast<IdentifierKind>(idType)) {
    case IdentifierKind::IdCardNumber:
        return holder.IDCardNo;
    case IdentifierKind::OutId:
        return holder.OutID;
    case IdentifierKind::Barcode:
        return holder.Barcode;
    case IdentifierKind::CustomerNumber:
        return holder.CustomerID;
    case IdentifierKind::SerialDecimal:
        std::snprintf(text, sizeof text, "%+d", static_cast<std::int32_t>(value));
        return text;
    case IdentifierKind::SerialHex:
        std::snprintf(text, sizeof text, "%08X", value);
        return text;
    case IdentifierKind::Name:
        return holder.Name;
    case IdentifierKind::CardNumber:
        break;
    }
    return holder.CardNo;
}

void CutDeputySuffix(std::string& identifier, bool autoTriEnd, std::string_view deputyExtend)
{
    if (!autoTriEnd)
        return;
    // The tail is the last two characters, not bytes, so that a name never
    // loses half a character.
    std::size_t characters = 0;
    std::size_t start = identifier.size();
    while (start > 0 && characters < 2) {
        --start;
        if ((static_cast<unsigned char>(identifier[start]) & 0xC0) != 0x80)
            ++characters;
    }
    if (characters == 2 && std::string_view(identifier).substr(start) == deputyExtend)
        identifier.erase(start);
}

TypingBuffer FillTypingBuffer(std::string_view identifier)
{
    TypingBuffer buffer;
    const std::string_view fitting = CutToBytes(identifier, kTypingBufferSize);
    std::memcpy(buffer.bytes, fitting.data(), fitting.size());
    return buffer;
}

} // namespace kavindo
