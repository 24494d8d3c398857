#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace trelmo {

// Reader names and the profile file's sections and names compare without
// letter case; both are ASCII.
inline std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace trelmo
