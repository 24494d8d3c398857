#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ProxySorvane {

// Where requests go: the URL as sent, and the host name for the Host line.
struct EndpointUrl {
    std::string url;
    std::string host;
};

// The longest escaped URL that is accepted: longer ones are refused by common
// HTTP stacks on the way anyway.
inline constexpr std::size_t kMaxUrlLength = 2083;

// Escapes the characters that are unsafe in a URL before the first "?" or "#"
// as %XX (query and fragment are left as they are), then parses the result.
// Only http and https URLs with a host parse; anything else gives nothing.
std::optional<EndpointUrl> ParseEndpointUrl(std::string_view text);

} // namespace ProxySorvane
