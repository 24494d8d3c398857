// libFuzzer target for the requests on the program's socket: any bytes, in
// pieces of any size as recv() hands them over, are gathered as the running
// copy gathers them and read as one request; no more than the longest request
// and one piece is ever held. Built and run by scripts/fuzz.sh.
#include "platform/posix/SocketRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kavindo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the piece size, at most the size of a read.
    const std::size_t piece = 1 + data[0] % kLongestSocketRequest;
    ++data;
    --size;
    std::string sent;
    for (std::size_t i = 0; i < size && !SocketRequestComplete(sent); i += piece)
        sent.append(reinterpret_cast<const char*>(data) + i, size - i < piece ? size - i : piece);
    if (sent.size() >= 2 * kLongestSocketRequest)
        std::abort();
    (void)ReadSocketRequest(sent);
    return 0;
}
