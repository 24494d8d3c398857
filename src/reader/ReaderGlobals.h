#pragma once

#include <atomic>
#include <cstdint>

namespace kavindo {

// Process-wide: 1 once the reader thread has opened the reader; never cleared.
// The deduction dialog reads it before using the reader itself.
extern std::atomic<std::int32_t> ReaderOpened;

// Process-wide: the charging-software monitor is in use. Set by the settings
// load; selects clipboard output and makes HoldEvent effective.
extern std::atomic<bool> USEHOOK;

} // namespace kavindo
