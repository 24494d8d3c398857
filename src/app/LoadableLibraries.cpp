#include "app/LoadableLibraries.h"

#include "app/MonitorLibrary.h"
#include "core/LibraryLoadCheck.h"
#include "lookup/WebServiceLibrary.h"

namespace kavindo {

std::shared_future<LoadableLibraries> CheckLibrariesInBackground()
{
    return std::async(std::launch::async, [] {
        return LoadableLibraries{LibraryLoadProblem(WebServiceLibrary::kLibraryName).empty(),
                                 LibraryLoadProblem(MonitorLibrary::kLibraryName).empty()};
    });
}

} // namespace kavindo
