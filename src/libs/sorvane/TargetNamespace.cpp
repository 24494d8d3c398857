#include "sorvane/TargetNamespace.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace ProxySorvane {

namespace {

bool IsUsable(std::string_view uri)
{
    return !uri.empty() && std::all_of(uri.begin(), uri.end(), [](char c) {
        return c > ' ' && c < 127 && c != '"' && c != '<' && c != '>' && c != '&';
    });
}

} // namespace

std::optional<std::string> TargetNamespace()
{
    const char* overridden = std::getenv(kTargetNamespaceVariable);
    if (!overridden || !*overridden)
        return std::string(kDefaultTargetNamespace);
    if (!IsUsable(overridden))
        return std::nullopt;
    return std::string(overridden);
}

} // namespace ProxySorvane
