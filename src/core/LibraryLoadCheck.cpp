#include "core/LibraryLoadCheck.h"

#include "core/LoadableLibrary.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kavindo {

namespace {

// The dynamic loader this program runs under: the object loaded at its base.
std::string DynamicLoader()
{
    Dl_info info{};
    const auto base = reinterpret_cast<void*>(::getauxval(AT_BASE));
    if (!base || ::dladdr(base, &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

// What the child writes to readEnd until it ends, and whether it ended well.
std::pair<std::string, bool> OutputOf(pid_t child, int readEnd)
{
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count > 0)
            text.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    ::close(readEnd);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return {text, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// The loader's complaint about path ("" when it found everything), or nothing
// when the loader could not be run.
std::optional<std::string> AskLoader(const std::string& loader, const std::string& path)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    char* const argv[] = {const_cast<char*>(loader.c_str()), const_cast<char*>("--list"),
                          const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, loader.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return std::nullopt;
    }
    auto [complaint, found] = OutputOf(child, pipe[0]);
    if (found)
        return std::string();
    while (!complaint.empty() && complaint.back() == '\n')
        complaint.pop_back();
    return complaint.empty() ? path + " cannot be loaded" : complaint;
}

std::string ProblemLoadingHere(const std::string& path)
{
    std::string error;
    if (void* module = OpenLibrary(path, error))
        ::dlclose(module);
    return error;
}

} // namespace

std::string LibraryLoadProblem(const std::string& name)
{
    const std::string path = LibraryPath(name);
    const std::string loader = DynamicLoader();
    if (path.find('/') != std::string::npos && !loader.empty())
        if (std::optional<std::string> problem = AskLoader(loader, path))
            return *problem;
    return ProblemLoadingHere(path);
}

} // namespace kavindo
