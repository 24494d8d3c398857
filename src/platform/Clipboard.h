#pragma once

#include <string_view>

namespace kavindo {

// The system clipboard, owned by the main window.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces the clipboard's content with the text; false when the clipboard
    // could not be taken, in which case nothing has changed.
    virtual bool setText(std::string_view text) = 0;
};

} // namespace kavindo
