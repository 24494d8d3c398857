#pragma once

#include <future>

namespace kavindo {

// Whether the libraries the program loads on first use (the web-service client,
// the monitor) can be loaded. The start-up reports each one that cannot, as
// when they were loaded at start.
struct LoadableLibraries {
    bool webService = false;
    bool monitor = false;
};

// Asks on a thread of its own (LibraryLoadProblem), so that the program can
// start the rest meanwhile and take the answer where it reports it.
std::shared_future<LoadableLibraries> CheckLibrariesInBackground();

} // namespace kavindo
