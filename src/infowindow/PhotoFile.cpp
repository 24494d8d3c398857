#include "infowindow/PhotoFile.h"

#include "infowindow/InfoTexts.h"

#include <string>

namespace kavindo {

std::optional<std::filesystem::path> PhotoFileFor(std::string_view outId)
{
    if (outId.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    std::string name(outId);
    name += kPhotoExtension;
    return std::filesystem::path(kPhotoFolder) / name;
}

} // namespace kavindo
