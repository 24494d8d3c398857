#include "platform/posix/SingleInstanceLock.h"

#include "support/TestEnvironment.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace kavindo;

namespace {

// Whether a separate process would be refused, as a second start of the program is.
bool RefusedInAnotherProcess(const std::string& name)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(SingleInstanceLock(name).heldByAnother() ? 1 : 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(SingleInstanceLock, SecondProcessIsRefusedUntilTheFirstEnds)
{
    kavindo::test::TempDir runtime;
    kavindo::test::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    {
        SingleInstanceLock first("Kavindo");
        ASSERT_FALSE(first.heldByAnother());
        EXPECT_EQ(first.path(), (runtime / "Kavindo.lock").string());
        EXPECT_TRUE(RefusedInAnotherProcess("Kavindo"));
    }
    EXPECT_FALSE(RefusedInAnotherProcess("Kavindo"));
}

TEST(SingleInstanceLock, FallsBackToTmpPerUser)
{
    kavindo::test::ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
    SingleInstanceLock lock("KavindoTest");
    EXPECT_EQ(lock.path(), "/tmp/KavindoTest-" + std::to_string(::getuid()) + ".lock");
    EXPECT_FALSE(lock.heldByAnother());
}

TEST(SingleInstanceLock, UnusableLockFileDoesNotRefuse)
{
    kavindo::test::TempDir runtime;
    kavindo::test::ScopedEnv env("XDG_RUNTIME_DIR", (runtime / "missing-folder").string());
    EXPECT_FALSE(SingleInstanceLock("Kavindo").heldByAnother());
}

} // namespace
