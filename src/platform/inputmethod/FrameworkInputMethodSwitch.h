#pragma once

#include "platform/InputMethodSwitch.h"
#include "platform/inputmethod/Fcitx5Control.h"
#include "platform/inputmethod/IBusControl.h"
#include "platform/inputmethod/SwitchedModeFile.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace kavindo {

// What was found of the input method framework at one moment.
struct FrameworkFinding {
    FrameworkControl* control = nullptr; // the framework that answers, if one does
    std::optional<std::string> mode;     // its composing mode, when it composes now
    std::string uncontrolled;            // else the framework that may compose but does not answer
    std::string error;                   // why it does not answer
};

// Passes the keys of each identifier through fcitx5 or IBus, whichever runs,
// and puts the operator's mode back after them (see InputMethodSwitch). The
// mode is written to a file of the session before the switch, so that it is
// put back however the program ends.
class FrameworkInputMethodSwitch : public InputMethodSwitch {
public:
    // log is told, from the calling thread, when a mode cannot be put back.
    FrameworkInputMethodSwitch(std::string stateFile, std::function<void(const std::string&)> log);

    bool passKeys(bool lettersAhead, std::string& reason) override;
    void restore() override;
    std::string summary() override;

    // The framework here and what it does now (`scan --check`). Not while
    // another thread may use this object.
    FrameworkFinding find();

private:
    FrameworkControl* control(const std::string& name);
    void putBackLocked();

    Fcitx5Control m_fcitx5;
    IBusControl m_ibus;
    SwitchedModeFile m_file;
    std::function<void(const std::string&)> m_log;
    std::optional<SwitchedModeFile::Entry> m_switched; // by this process, until put back
    bool m_loggedPutBackFailure = false;
    std::string m_summary = "not looked for yet";
    bool m_lookedFor = false;
    std::mutex m_mutex;
};

} // namespace kavindo
