#include "platform/posix/SocketRequest.h"

namespace kavindo {

bool SocketRequestComplete(std::string_view sent)
{
    return sent.find('\n') != std::string_view::npos || sent.size() >= kLongestSocketRequest;
}

SocketRequest ReadSocketRequest(std::string_view sent)
{
    const std::string_view line = sent.substr(0, sent.find('\n'));
    if (line == "status")
        return SocketRequest::Status;
    if (line.empty() || line == "show")
        return SocketRequest::Show;
    return SocketRequest::Unknown;
}

} // namespace kavindo
