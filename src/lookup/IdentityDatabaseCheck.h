#pragma once

#include <string>

namespace kavindo {

// One line for `scan --check`: whether the identity database can be reached
// with the settings as they stand ("identity database: connected ..."), or the
// driver's message. It makes one real connection attempt, bounded by the login
// time-out, and writes its log lines like any other attempt.
std::string IdentityDatabaseCheck();

} // namespace kavindo
