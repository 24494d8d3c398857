#pragma once

#include "SimState.h"
#include "support/TestEnvironment.h"
#include "trelmo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kavindo::test {

// The simulated reader with a state folder of its own.
class TrelmoFixture : public ::testing::Test {
protected:
    ~TrelmoFixture() override { RWD_Close(); }

    const std::filesystem::path& dir() const { return m_stateDir.path(); }

    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::istringstream in(trelmo::ReadCalls(dir()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempDir m_stateDir;
    ScopedEnv m_stateEnv{"TRELMO_SIM_DIR", m_stateDir.path().string()};
};

} // namespace kavindo::test
