#pragma once

#include "support/TestEnvironment.h"

#include <filesystem>
#include <string>

namespace kavindo::test {

// The folders a run of the real program uses, each the test's own: the system
// folder with the settings file, the working folder (the current folder, with
// the log), the simulated reader's state and the session's runtime folder,
// which only its owner may enter.
class ProgramFolders {
protected:
    ProgramFolders() { std::filesystem::permissions(m_runtime.path(), std::filesystem::perms::owner_all); }

    void writeSettings(const std::string& text) const { WriteFile(m_system / "DozeVO.Ini", text); }
    std::string log() const { return ReadFile(m_work / "Log" / "ZodoREZO.log"); }

    TempDir m_system;
    TempDir m_work;
    TempDir m_state;
    TempDir m_runtime;
    ScopedEnv m_systemEnv{"KAVINDO_SYSTEM_DIR", m_system.path().string()};
    ScopedEnv m_stateEnv{"TRELMO_SIM_DIR", m_state.path().string()};
    ScopedEnv m_runtimeEnv{"XDG_RUNTIME_DIR", m_runtime.path().string()};
    ScopedCurrentDir m_cwd{m_work.path()};
};

} // namespace kavindo::test
