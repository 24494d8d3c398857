#include "platform/portal/RestoreTokenFile.h"

#include "common/AtomicFile.h"

#include <cerrno>
#include <fstream>

#include <sys/stat.h>

namespace kavindo {

namespace {

constexpr std::size_t kLongestToken = 4096;

bool MakeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

RestoreTokenFile::RestoreTokenFile(std::string folder)
    : m_folder(std::move(folder))
    , m_path(m_folder.empty() ? std::string() : m_folder + "/remote-desktop-token")
{
}

std::string RestoreTokenFile::read() const
{
    if (m_path.empty())
        return {};
    std::ifstream in(m_path, std::ios::binary);
    std::string token;
    std::getline(in, token);
    // A token is a short printable string; anything else was not written by us.
    if (token.size() > kLongestToken)
        return {};
    for (const char c : token)
        if (c < 0x21 || c > 0x7E)
            return {};
    return token;
}

bool RestoreTokenFile::write(const std::string& token) const
{
    return !m_path.empty() && MakeFolders(m_folder) && ReplaceFile(m_path, token + "\n", 0600);
}

} // namespace kavindo
