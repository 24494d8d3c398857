#include "reader/TypingRules.h"

namespace kavindo {

namespace {

constexpr bool kNoFlag = false;

bool IsUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char32_t c) { return c >= 'a' && c <= 'z'; }
bool IsDigitOrSpace(char32_t c) { return (c >= '0' && c <= '9') || c == ' '; }
bool IsPrintableAscii(char32_t c) { return c > ' ' && c < 0x7F; }

// The rules the prefix and the identifier share: letters, digits and space.
bool CommonKeys(char32_t c, std::vector<KeyEvent>& keys)
{
    if (IsUpper(c)) {
        keys = {KeyEvent::down(VirtualKey::Shift, kNoFlag), KeyEvent::down(static_cast<std::uint8_t>(c)),
                KeyEvent::up(VirtualKey::Shift, kNoFlag)};
        return true;
    }
    if (IsLower(c)) {
        keys = {KeyEvent::down(static_cast<std::uint8_t>(c - 'a' + 'A'))};
        return true;
    }
    if (IsDigitOrSpace(c)) {
        keys = {KeyEvent::down(static_cast<std::uint8_t>(c))};
        return true;
    }
    return false;
}

// Decodes the UTF-8 sequence starting at bytes[i]; its length, or 0 when the
// sequence is not whole within the buffer or not valid.
std::size_t DecodeUtf8(const char* bytes, std::size_t size, std::size_t i, char32_t& character)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > size)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (next & 0x3F);
    }
    return length;
}

} // namespace

std::vector<KeyEvent> PrefixKeys(char character)
{
    std::vector<KeyEvent> keys;
    CommonKeys(static_cast<unsigned char>(character), keys);
    return keys;
}

std::vector<KeyEvent> IdentifierKeys(char32_t character)
{
    std::vector<KeyEvent> keys;
    if (CommonKeys(character, keys))
        return keys;
    if (character == '-')
        return {KeyEvent::down(VirtualKey::Subtract)};
    if (IsPrintableAscii(character) || character >= 0xA0)
        return {KeyEvent::typed(character)};
    return {};
}

std::vector<std::vector<KeyEvent>> TypingBufferKeys(const TypingBuffer& buffer)
{
    std::vector<std::vector<KeyEvent>> positions(kTypingBufferSize);
    for (std::size_t i = 0; i < kTypingBufferSize;) {
        const auto byte = static_cast<unsigned char>(buffer.bytes[i]);
        if (byte < 0x80) {
            positions[i] = IdentifierKeys(byte);
            ++i;
            continue;
        }
        char32_t character = 0;
        const std::size_t length = DecodeUtf8(buffer.bytes, kTypingBufferSize, i, character);
        if (length == 0) {
            ++i;
            continue;
        }
        positions[i] = IdentifierKeys(character);
        i += length;
    }
    return positions;
}

std::vector<KeyEvent> AnnounceChordKeys()
{
    return {KeyEvent::down(VirtualKey::Control), KeyEvent::down(VirtualKey::Shift), KeyEvent::down('1'),
            KeyEvent::up(VirtualKey::Shift, kNoFlag), KeyEvent::up(VirtualKey::Control, kNoFlag)};
}

std::vector<KeyEvent> PasteChordKeys()
{
    return {KeyEvent::down(VirtualKey::Control), KeyEvent::down('V'), KeyEvent::up(VirtualKey::Control, kNoFlag)};
}

std::vector<KeyEvent> EnterKeys()
{
    return {KeyEvent::down(VirtualKey::Return), KeyEvent::up(VirtualKey::Return)};
}

} // namespace kavindo
