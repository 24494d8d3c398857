#include "core/LibraryLoadCheck.h"

#include "core/LoadableLibrary.h"

#include <cerrno>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kavindo {

namespace {

std::string OutputOf(pid_t child, int readEnd)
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
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// The load-check program's answer, one line for each library; nothing when
// it could not be run or did not answer for every library.
std::optional<std::vector<std::string>> AskLoadCheckProgram(const std::string& program,
                                                            const std::vector<std::string>& paths)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& path : paths)
        argv.push_back(const_cast<char*>(path.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return std::nullopt;
    }
    std::istringstream answer(OutputOf(child, pipe[0]));
    std::vector<std::string> problems;
    for (std::string line; std::getline(answer, line);)
        problems.push_back(line);
    if (problems.size() != paths.size())
        return std::nullopt;
    return problems;
}

std::string ProblemLoadingHere(const std::string& path)
{
    std::string error;
    if (void* module = OpenLibrary(path, error))
        ::dlclose(module);
    return error;
}

} // namespace

std::vector<std::string> LibraryLoadProblems(const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(LibraryPath(name));
    const std::string program = LibraryPath(kLoadCheckProgram);
    if (program.find('/') != std::string::npos)
        if (std::optional<std::vector<std::string>> problems = AskLoadCheckProgram(program, paths))
            return *problems;
    std::vector<std::string> problems;
    for (const std::string& path : paths)
        problems.push_back(ProblemLoadingHere(path));
    return problems;
}

} // namespace kavindo
