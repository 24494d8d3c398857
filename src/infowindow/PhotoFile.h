#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kavindo {

// The cached photo of a holder: "Photos/<OutID>.jpg" below the working folder.
// The external identifier comes from the card or the card centre, so one that
// would name a file outside the photo folder has no photo.
std::optional<std::filesystem::path> PhotoFileFor(std::string_view outId);

} // namespace kavindo
