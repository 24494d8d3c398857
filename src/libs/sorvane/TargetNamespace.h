#pragma once

#include <optional>
#include <string>

namespace ProxySorvane {

// The service's target namespace: the default namespace of every request
// wrapper, the start of every SOAPAction, and the namespace of the response.
inline constexpr const char* kDefaultTargetNamespace = "http://tempuri.org/";

// A deployment whose service uses another namespace names it in this
// environment variable; it is read at every call so that a long-running
// program picks up a change without reloading the library.
inline constexpr const char* kTargetNamespaceVariable = "SORVANE_TARGET_NAMESPACE";

// The namespace in force, or nothing when the override cannot be used: it goes
// into an XML attribute and an HTTP header, so only printable ASCII without
// blanks, quotes, "<", ">" and "&" is accepted.
std::optional<std::string> TargetNamespace();

} // namespace ProxySorvane
