#pragma once

#include <string>

namespace kavindo {

// What `scan --check` says of the reader library: the file in use and, from
// a library that can tell it (the PC/SC one), the readers it sees and its card
// profile, after opening the reader as the settings choose it.
std::string ReaderLibraryCheck();

} // namespace kavindo
