#pragma once

#include <string>

namespace kavindo {

// A file of this user's session named after name with extension (".lock"):
// in $XDG_RUNTIME_DIR, which only the user can enter, else in /tmp with the
// user id in the name so that users do not get in each other's way.
std::string SessionFilePath(const std::string& name, const std::string& extension);

} // namespace kavindo
