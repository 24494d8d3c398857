#pragma once

#include "sorvane/SoapField.h"

#include <string>
#include <string_view>
#include <vector>

namespace ProxySorvane {

// One document/literal wrapped operation: the request wrapper is named after
// the operation, the response wrapper after the operation plus "Response".
struct Operation {
    std::string_view name;
    std::vector<Field> request;
    std::vector<Field> response;
    // A response child that must be present: for a value that decides whether
    // a card is accepted, a missing answer must not read as the zero default.
    std::string_view requiredResponse = {};
};

// The request envelope, byte for byte as the service expects it: no XML
// declaration, no line breaks, four prefix declarations, no SOAP header, the
// wrapper with the target namespace as its default namespace, then the request
// children in order without prefixes or type attributes.
std::string WriteRequest(const Operation& operation, std::string_view targetNamespace);

} // namespace ProxySorvane
