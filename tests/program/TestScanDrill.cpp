// Drills on the real program: the ends a workstation meets during a shift
// (a session logout's SIGTERM, Ctrl+C, a closed terminal, the X server going
// away) must take the exit command: MinMain written, the end logged, and no
// key left down on the X server.
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/NoKeyDown.h"
#include "support/ProgramFolders.h"
#include "support/TestEnvironment.h"

#include <sys/wait.h>

#include <csignal>
#include <cstring>

using namespace std::chrono_literals;
using kavindo::test::Eventually;
using kavindo::test::NoKeyDown;
using kavindo::test::ReadFile;
using kavindo::test::RunCommand;
using kavindo::test::ScopedEnv;
using kavindo::test::Spawn;
using kavindo::test::WriteFile;

namespace {

std::string Output(const std::vector<std::string>& command, const std::filesystem::path& file)
{
    const std::string redirect = "\"$@\" >" + file.string();
    std::vector<std::string> shell{"bash", "-c", redirect, "bash"};
    shell.insert(shell.end(), command.begin(), command.end());
    RunCommand(shell);
    return ReadFile(file);
}

// How a finished child ended: its exit status, 128 + the signal that ended it,
// or -1 while it runs.
int Ended(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ScanDrill : public ::testing::Test, protected kavindo::test::ProgramFolders {
protected:
    void SetUp() override
    {
        writeSettings("[AUTOINPUT]\nAutoStartInput=1\nIDType=1\n");
    }

    void TearDown() override
    {
        for (const pid_t pid : {m_scan, m_server}) {
            if (pid > 0 && Ended(pid) < 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    // Starts the program and waits until its reader thread has started.
    void startScan()
    {
        m_scan = Spawn({SCAN_PATH});
        ASSERT_GT(m_scan, 0);
        ASSERT_TRUE(Eventually([&] { return readerCalls().find("RWD_Open") != std::string::npos || Ended(m_scan) >= 0; },
                               60s));
        ASSERT_EQ(Ended(m_scan), -1) << "ended at start-up";
    }

    // Waits for the program's end; its exit status or 128 + the ending signal.
    int waitForEnd()
    {
        int ended = -1;
        EXPECT_TRUE(Eventually([&] { return (ended = Ended(m_scan)) >= 0; }, 60s)) << "still running";
        m_scan = 0;
        return ended;
    }

    std::string readerCalls() { return Output({TRELMO_SIM_PATH, "log"}, m_work / "calls.txt"); }
    std::string settings() const { return ReadFile(m_system / "DozeVO.Ini"); }

    // The exit command ran: MinMain written, the end logged.
    void expectExitCommand(const std::string& logged)
    {
        EXPECT_NE(settings().find("MinMain"), std::string::npos) << settings();
        EXPECT_NE(log().find(logged), std::string::npos) << log();
    }

    pid_t m_scan = 0;
    pid_t m_server = 0;
};

class ScanSignalDrill : public ScanDrill, public ::testing::WithParamInterface<int> {};

TEST_P(ScanSignalDrill, TakesTheExitCommandWithStatusZero)
{
    startScan();
    ASSERT_EQ(::kill(m_scan, GetParam()), 0);
    EXPECT_EQ(waitForEnd(), 0);
    expectExitCommand(std::string("收到信号 ") + "SIG" + ::sigabbrev_np(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Signals, ScanSignalDrill, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string("SIG") + ::sigabbrev_np(info.param); });

// A logout in the middle of an identifier: the program ends, and the keys it
// typed with, capitals' Shift among them, are up on the server.
TEST_F(ScanDrill, SignalWhileTypingLeavesNoKeyDown)
{
    const std::filesystem::path received = m_work / "received.txt";
    const pid_t receiver = Spawn({KEY_RECEIVER_PATH, received.string()});
    ASSERT_GT(receiver, 0);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(received.string() + ".ready"); }));
    WriteFile(m_system / "DozeVO.Ini", "[AUTOINPUT]\nAutoStartInput=1\nIDType=1\nAutoAddEnter=1\n");
    startScan();
    ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", "1A2B3C4D", "--customer", "1001", "--card", "42",
                          "--outid", "ABCDEFGHIJKLMNOPQRST"}),
              0);
    ASSERT_TRUE(Eventually([&] { return ReadFile(received).find("ABC") != std::string::npos; })) << ReadFile(received);
    ASSERT_EQ(::kill(m_scan, SIGTERM), 0);
    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_TRUE(NoKeyDown());
    kavindo::test::Stop(receiver);
}

TEST_F(ScanDrill, XServerKilledIsLoggedAndTakesTheExitCommand)
{
    // A server of its own, to be killed: Xvfb writes its display number once it
    // accepts clients.
    const std::filesystem::path displayFile = m_work / "display";
    m_server = Spawn({"bash", "-c", "exec Xvfb -displayfd 3 -noreset -nolisten tcp 3>\"$0\" 2>/dev/null",
                      displayFile.string()});
    ASSERT_GT(m_server, 0);
    std::string display;
    ASSERT_TRUE(Eventually([&] { return (display = ReadFile(displayFile)).find('\n') != std::string::npos; }));
    const ScopedEnv displayEnv("DISPLAY", ":" + display.substr(0, display.find('\n')));
    startScan();

    ASSERT_EQ(::kill(m_server, SIGKILL), 0);
    ::waitpid(m_server, nullptr, 0);
    m_server = 0;
    const int ended = waitForEnd();
    EXPECT_LT(ended, 128) << "killed by signal " << ended - 128;
    expectExitCommand("X服务器连接中断");
}

} // namespace
