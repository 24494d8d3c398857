#include "app/LoadableLibraries.h"

#include "app/MonitorLibrary.h"
#include "core/LibraryLoadCheck.h"
#include "lookup/WebServiceLibrary.h"

namespace kavindo {

std::shared_future<LoadableLibraries> CheckLibrariesInBackground()
{
    return std::async(std::launch::async, [] {
        const std::vector<std::string> problems =
            LibraryLoadProblems({WebServiceLibrary::kLibraryName, MonitorLibrary::kLibraryName});
        return LoadableLibraries{problems[0].empty(), problems[1].empty()};
    });
}

} // namespace kavindo
