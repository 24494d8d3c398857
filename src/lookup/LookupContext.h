#pragma once

#include <atomic>
#include <cstdint>

namespace kavindo {

class Beeper;
class IdentityConnection;
struct Settings;

// What a lookup works with besides the holder's record: the main window's
// connection, the loaded settings (DisplayPhoto), the flag that lets the
// reader thread type the identifier, and the speaker for the error beep.
struct LookupContext {
    IdentityConnection& connection;
    const Settings& settings;
    std::atomic<std::int32_t>& OutputAllowed;
    Beeper& beeper;
};

} // namespace kavindo
