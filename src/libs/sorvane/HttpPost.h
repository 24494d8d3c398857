#pragma once

#include "sorvane/EndpointUrl.h"
#include "sorvane/SoapResponseParser.h"

#include <string>
#include <string_view>

namespace ProxySorvane {

enum class HttpOutcome {
    Answered,    // status 200: the body went through the parser
    NoBody,      // status 202: the request counts as sent, there is nothing to read
    Failed,      // not resolved or connected, a wait ran out, a send or receive failed, any other status
};

// One SOAP 1.1 POST on a new connection (no proxy, no redirects), the header
// lines in the service's order. Every network wait gives up after timeoutMs.
// A 200 body is fed to the parser as it arrives.
HttpOutcome HttpPost(const EndpointUrl& endpoint, long timeoutMs, std::string_view soapAction,
                     const std::string& body, SoapResponseParser& parser);

// Prepares libcurl once per process, before the first client uses it; its
// counterpart runs when the library is unloaded.
void EnsureHttpReady();

} // namespace ProxySorvane
