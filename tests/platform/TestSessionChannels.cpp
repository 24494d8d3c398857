// The ways the session reaches the running program: termination signals
// through the self-pipe, and a second start's request over the Unix socket.
#include "platform/posix/ShowWindowRequests.h"
#include "platform/posix/TerminationSignals.h"

#include "support/ChildProcess.h"
#include "support/EventuallyHandlingEvents.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace kavindo;

namespace {

using kavindo::test::EventuallyHandlingEvents;

// Runs body in a child process and gives its exit code.
int InChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TerminationSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignalTest, ArrivesAsAnEventAndTheProcessLives)
{
    TerminationSignals termination;
    std::vector<int> received;
    QObject::connect(&termination, &TerminationSignals::received, [&](int signal) { received.push_back(signal); });
    ASSERT_EQ(::kill(::getpid(), GetParam()), 0);
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int>{GetParam()});
    EXPECT_EQ(TerminationSignals::name(GetParam()).left(3), QStringLiteral("SIG"));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return TerminationSignals::name(info.param).toStdString(); });

class ShowWindowRequestsTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::permissions(m_runtime.path(), std::filesystem::perms::owner_all); }

    std::filesystem::path socketPath() const { return m_runtime / "KavindoTest.socket"; }

    kavindo::test::TempDir m_runtime;
    kavindo::test::ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path().string()};
};

TEST_F(ShowWindowRequestsTest, SecondStartIsHeardOverAnOwnerOnlySocket)
{
    EXPECT_FALSE(ShowWindowRequests::send("KavindoTest")) << "nobody listens yet";
    ShowWindowRequests requests("KavindoTest");
    ASSERT_TRUE(requests.listening());
    int heard = 0;
    QObject::connect(&requests, &ShowWindowRequests::requested, [&] { ++heard; });
    struct stat info {};
    ASSERT_EQ(::lstat(socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_EQ(InChild([] { return ShowWindowRequests::send("KavindoTest") ? 0 : 1; }), 0);
    EXPECT_TRUE(EventuallyHandlingEvents([&] { return heard == 1; }));
}

TEST_F(ShowWindowRequestsTest, SocketOfACopyThatDiedIsReplaced)
{
    // A copy that was killed leaves its bound socket behind.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketPath().string().copy(address.sun_path, sizeof address.sun_path - 1);
    const int died = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(died, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(died);

    ShowWindowRequests requests("KavindoTest");
    EXPECT_TRUE(requests.listening());
    EXPECT_TRUE(ShowWindowRequests::send("KavindoTest"));
}

TEST_F(ShowWindowRequestsTest, AnotherFileInItsPlaceIsLeftAlone)
{
    kavindo::test::WriteFile(socketPath(), "not ours to remove");
    ShowWindowRequests requests("KavindoTest");
    EXPECT_FALSE(requests.listening());
    EXPECT_EQ(kavindo::test::ReadFile(socketPath()), "not ours to remove");
}

TEST_F(ShowWindowRequestsTest, AnotherUserIsNotHeard)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root to connect as another user";
    ShowWindowRequests requests("KavindoTest");
    ASSERT_TRUE(requests.listening());
    int heard = 0;
    QObject::connect(&requests, &ShowWindowRequests::requested, [&] { ++heard; });
    // Opened up so that the other user reaches the socket at all: only the
    // caller's user id keeps the request out.
    std::filesystem::permissions(m_runtime.path(), std::filesystem::perms::all);
    std::filesystem::permissions(socketPath(), std::filesystem::perms::all);
    const uid_t other = nobody->pw_uid;
    const gid_t otherGroup = nobody->pw_gid;
    const std::string path = socketPath().string();
    EXPECT_EQ(InChild([&] {
                  if (::setgid(otherGroup) != 0 || ::setuid(other) != 0)
                      return 2;
                  sockaddr_un address {};
                  address.sun_family = AF_UNIX;
                  path.copy(address.sun_path, sizeof address.sun_path - 1);
                  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                  return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : 1;
              }),
              0);
    // The same user's request after it is heard, the other one's was not.
    EXPECT_TRUE(ShowWindowRequests::send("KavindoTest"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return heard >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
}

} // namespace
