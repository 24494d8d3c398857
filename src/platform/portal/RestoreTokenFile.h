#pragma once

#include <string>

namespace kavindo {

// The restore token the desktop portal gave for the approved remote desktop
// session, kept so that the next start is approved without asking the user
// again. Whoever holds the token can start the session unasked, so the file is
// the user's alone (0600) and replaced in one step: a token is good for one
// start only, and every start returns the next one.
class RestoreTokenFile {
public:
    // The file remote-desktop-token in folder, which is made (0700) if
    // missing. Without a folder nothing is kept.
    explicit RestoreTokenFile(std::string folder);

    // The stored token, empty when there is none.
    std::string read() const;

    // Stores token in place of the old one; false when the file cannot be written.
    bool write(const std::string& token) const;

    const std::string& path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

} // namespace kavindo
