#pragma once

#include <optional>
#include <string>

namespace kavindo {

// The operator's input method mode while an identifier's keys pass it, in a
// file of the session: written before the switch and removed once the mode
// is back, so that a program that died in between puts it back at its next
// start.
class SwitchedModeFile {
public:
    struct Entry {
        std::string framework; // FrameworkControl::name()
        std::string mode;
    };

    explicit SwitchedModeFile(std::string path);

    // The session's file ($XDG_RUNTIME_DIR/kavindo-input-method).
    static std::string DefaultPath();

    bool write(const Entry& entry) const;
    std::optional<Entry> read() const;
    void remove() const;

private:
    std::string m_path;
};

} // namespace kavindo
