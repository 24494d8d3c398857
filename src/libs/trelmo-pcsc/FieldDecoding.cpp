#include "FieldDecoding.h"

#include <algorithm>
#include <climits>

#include <iconv.h>

namespace trelmo {

namespace {

// The digits of packed BCD, up to an F nibble.
std::optional<std::string> BcdDigits(const std::vector<std::uint8_t>& bytes)
{
    std::string digits;
    for (const std::uint8_t byte : bytes) {
        for (const int nibble : {byte >> 4, byte & 0x0F}) {
            if (nibble == 0x0F)
                return digits;
            if (nibble > 9)
                return std::nullopt;
            digits += static_cast<char>('0' + nibble);
        }
    }
    return digits;
}

std::vector<std::uint8_t> UpToZero(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0})};
}

std::optional<std::string> FromGbk(const std::vector<std::uint8_t>& bytes)
{
    iconv_t converter = iconv_open("UTF-8", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string text(bytes.size() * 3, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    char* out = text.data();
    std::size_t outLeft = text.size();
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted)
        return std::nullopt;
    text.resize(text.size() - outLeft);
    return text;
}

} // namespace

std::optional<std::int32_t> DecodeNumber(const std::vector<std::uint8_t>& bytes, Encoding encoding)
{
    long long value = 0;
    switch (encoding) {
    case Encoding::BigEndian:
        for (const std::uint8_t byte : bytes)
            value = value << 8 | byte;
        break;
    case Encoding::LittleEndian:
        for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte)
            value = value << 8 | *byte;
        break;
    case Encoding::Bcd: {
        const std::optional<std::string> digits = BcdDigits(bytes);
        if (!digits || digits->empty())
            return std::nullopt;
        value = std::stoll(*digits);
        break;
    }
    case Encoding::Ascii:
    case Encoding::Gbk:
        return std::nullopt;
    }
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::string> DecodeText(const std::vector<std::uint8_t>& bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Ascii: {
        const std::vector<std::uint8_t> text = UpToZero(bytes);
        if (!std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
            return std::nullopt;
        return std::string(text.begin(), text.end());
    }
    case Encoding::Gbk:
        return FromGbk(UpToZero(bytes));
    case Encoding::Bcd:
        return BcdDigits(bytes);
    case Encoding::BigEndian:
    case Encoding::LittleEndian:
        break;
    }
    return std::nullopt;
}

} // namespace trelmo
