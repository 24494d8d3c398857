#pragma once

namespace kavindo {

// The program as a whole: refuses a second copy in the same session, then runs
// the main window until the exit command.
class ScanApplication {
public:
    int run(int argc, char* argv[]);
};

} // namespace kavindo
