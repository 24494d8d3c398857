#pragma once

#include <string>

namespace kavindo {

// Why a library (a name as OpenLibrary takes it) cannot be loaded, or "" when
// it can. A library found by path is not loaded here: the dynamic loader is
// asked, in a process of its own, to find it and everything it needs (its
// --list mode, the one ldd uses), so that nothing it pulls in enters this
// process; the web-service client's TLS libraries, once loaded, could never be
// unloaded again. A bare name, left to the system's search, is loaded here and
// unloaded again.
std::string LibraryLoadProblem(const std::string& name);

} // namespace kavindo
