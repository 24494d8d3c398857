// libFuzzer target for what the monitor reads from the Wine helper's pipe and
// the library from the monitor's socket: each line of the input is read as a
// helper's press line and as its answer to a pick; the whole input, written to
// a socket, is read as the monitor's frames and each frame's payload decoded.
// Built and run by scripts/fuzz.sh.
#include "MonitorMessage.h"
#include "WineProgram.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tarvik;

namespace {

void ReadFrames(std::string_view bytes)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    // Bigger inputs than the socket's buffer are cut: the frames' reader is the
    // same for the first bytes as for the rest.
    const ssize_t written = ::send(ends[0], bytes.data(), bytes.size() < 65536 ? bytes.size() : 65536, MSG_DONTWAIT);
    (void)written;
    ::close(ends[0]);
    while (const std::optional<Message> message = ReadMessage(ends[1])) {
        (void)DecodeText(message->payload);
        (void)DecodeBindings(message->payload);
        (void)DecodePick(message->payload);
        (void)DecodePicked(message->payload);
        (void)DecodePress(message->payload);
    }
    ::close(ends[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        (void)wine::ReadPress(wine::Words(line));
        (void)wine::ReadPickAnswer(line, 7);
        start = end + 1;
    }
    ReadFrames(input);
    return 0;
}
