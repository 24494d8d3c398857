#include "lookup/PhotoCache.h"

#include "common/AtomicFile.h"
#include "core/DataDirectory.h"

#include <sys/stat.h>

#include <string>

namespace kavindo {

namespace fs = std::filesystem;

std::optional<fs::path> PhotoFilePath(std::string_view outId)
{
    if (outId.empty() || outId.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    return fs::path(DataDirectory()) / kPhotoDirectory / (std::string(outId) + ".jpg");
}

std::optional<QDateTime> PhotoModified(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

void StorePhoto(const fs::path& file, const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QByteArray>())
        return;
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty())
        return;
    ReplaceFile(file.string(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), 0644);
}

} // namespace kavindo
