#pragma once

#include "core/IdentifierFormat.h"
#include "reader/ScanParams.h"

#include <string>

namespace kavindo {

enum class OutputResult {
    Done,          // typed or pasted, Enter if wanted, reader beeped
    NotPasted,     // the clipboard could not be taken: nothing happened
    KeysUnavailable, // no key can be sent (reason says why): nothing typed
};

// Sends Ctrl+Shift+1 to the focused window. False, with a reason, when no key
// can be sent.
bool SendAnnounceChord(ScanParams& params, std::string& reason);

// Types the typing buffer (after the prefix when AutoAddPreSign is set), or with
// the monitor in use pastes identifier (prefix put in front of it) through the
// clipboard; then Enter when wanted and the reader's beep. Clears OutputAllowed.
OutputResult OutputIdentifier(ScanParams& params, std::string& identifier, const TypingBuffer& buffer,
                              bool enterWanted, std::string& reason);

} // namespace kavindo
