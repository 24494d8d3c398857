// kavindo-load-check LIBRARY...: loads each library as scan would and prints,
// one line for each, why it cannot be loaded, or an empty line when it can.
// scan asks this program at start-up, so that what a library pulls in is loaded
// into this short-lived process and never into scan's own.
#include <dlfcn.h>

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        std::string problem;
        if (!::dlopen(argv[i], RTLD_NOW | RTLD_LOCAL)) {
            const char* reason = ::dlerror();
            problem = reason ? reason : std::string(argv[i]) + " cannot be loaded";
            for (char& c : problem)
                if (c == '\n')
                    c = ' ';
        }
        std::printf("%s\n", problem.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
