#pragma once

#include <optional>
#include <set>
#include <string>

namespace kavindo {

// The interfaces the compositor of WAYLAND_DISPLAY offers, asked for on a
// connection that ends at once. Nothing when there is no display to ask; the
// reason then says why.
std::optional<std::set<std::string>> WaylandGlobalNames(std::string& reason);

} // namespace kavindo
