#pragma once

#include "support/TestEnvironment.h"

#include <string>

namespace kavindo::test {

// A request envelope as the service expects it, byte for byte. The files end
// with one line break for the editors' sake; the envelope itself has none.
inline std::string GoldenEnvelope(const std::string& name)
{
    std::string text = ReadFile(std::string(KAVINDO_GOLDEN_DIR) + "/" + name);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace kavindo::test
