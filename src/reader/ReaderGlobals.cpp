#include "reader/ReaderGlobals.h"

namespace kavindo {

std::atomic<std::int32_t> ReaderOpened{0};
std::atomic<bool> USEHOOK{false};

} // namespace kavindo
