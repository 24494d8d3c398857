#pragma once

#include <QString>

#include <string_view>

namespace kavindo {

// The domain's texts are UTF-8; the windows show them as QStrings.
inline QString Utf8Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace kavindo
