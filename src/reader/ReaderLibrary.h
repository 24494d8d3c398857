#pragma once

#include <string>

namespace kavindo {

// The file the reader library was loaded from (it is linked by name: the
// simulated reader or a site's own), or empty where the loader cannot say.
std::string ReaderLibraryPath();

} // namespace kavindo
