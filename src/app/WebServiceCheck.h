#pragma once

#include "core/Settings.h"
#include "lookup/WebServiceLibrary.h"

#include <string>

namespace kavindo {

// What `scan --check` adds about the web service: whether the client library
// loads, and the result of one status call to SorvaneUrl with what it means.
// The call may take up to the library's 10 s network wait.
std::string WebServiceCheck(const Settings& settings, const WebServiceLibrary& sorvane);

// The same with the settings file and the library the program itself would use.
std::string WebServiceCheck();

} // namespace kavindo
