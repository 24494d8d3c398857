#pragma once

#include <cstddef>
#include <string_view>

namespace kavindo {

// What a caller of the program's socket asks with the one line it sends.
enum class SocketRequest {
    Show,    // "show", or nothing at all (the first versions sent nothing)
    Status,  // "status"
    Unknown, // anything else: not answered
};

// No request is longer; a caller that sends more is not heard further.
inline constexpr std::size_t kLongestSocketRequest = 64;

// Whether what a caller sent so far holds its whole request: its line ended,
// or it is as long as any request may be.
bool SocketRequestComplete(std::string_view sent);

// The request in what a caller sent before it ended or its line did.
SocketRequest ReadSocketRequest(std::string_view sent);

} // namespace kavindo
