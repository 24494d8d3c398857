#pragma once

#include "platform/KeyOutput.h"
#include "core/IdentifierFormat.h"

#include <vector>

namespace kavindo {

// The key events that type one character of the prefix. A minus sign and
// every character other than letters, digits and space type nothing.
std::vector<KeyEvent> PrefixKeys(char character);

// The key events that type one character of the identifier. Letters, digits
// and space go as their keys (Shift for capitals), the minus sign as the
// keypad's minus; other printable characters, Chinese ones included, are
// asked for as characters; control characters type nothing.
std::vector<KeyEvent> IdentifierKeys(char32_t character);

// The key events of each of the 25 positions of the typing buffer. A character
// of several bytes is typed at its first position; its other positions, like
// zero bytes, type nothing but keep their place in the timing.
std::vector<std::vector<KeyEvent>> TypingBufferKeys(const TypingBuffer& buffer);

// Ctrl+Shift+1, which tells the host application an identifier is coming.
// Each event is followed by a 10 ms pause.
std::vector<KeyEvent> AnnounceChordKeys();

// Ctrl+V, pasting the clipboard. Each event but the last is followed by 10 ms.
std::vector<KeyEvent> PasteChordKeys();

// Enter after the identifier.
std::vector<KeyEvent> EnterKeys();

} // namespace kavindo
