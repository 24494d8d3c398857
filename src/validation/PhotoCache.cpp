#include "validation/PhotoCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace kavindo {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

std::optional<fs::path> PhotoFilePath(std::string_view outId)
{
    if (outId.empty() || outId.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    return fs::path(kPhotoDirectory) / (std::string(outId) + ".jpg");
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
    std::string partial = (file.parent_path() / ".photo-XXXXXX").string();
    const int fd = ::mkstemp(partial.data());
    if (fd < 0)
        return;
    const bool written = WriteAll(fd, bytes) && ::fchmod(fd, 0644) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(partial.c_str(), file.c_str()) != 0)
        ::unlink(partial.c_str());
}

} // namespace kavindo
